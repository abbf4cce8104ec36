#pragma once

#include "state/Kit.h"
#include "PluginEditor.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kits
{
    // Every parameter a different value, the volume's range ends included,
    // with every pattern different.
    inline Kit exampleKit (const juce::String& name = "Test Kit", bool withPatterns = true)
    {
        Kit kit;
        kit.name = name;
        for (size_t index = 0; index < kit.values.size(); ++index)
            kit.values[index] = static_cast<float> (index + 1) / 32.0f;
        kit.values.back() = -60.0f;

        if (withPatterns)
        {
            PatternSet set;
            set.tempo = 132.0;
            set.swing = 0.58;
            for (int p = 0; p < PatternBank::numPatterns; ++p)
            {
                auto& pattern = set.patterns[static_cast<size_t> (p)];
                pattern.length = 16 - p;
                for (int voice = 0; voice < Drum::numVoices; ++voice)
                    for (int index = 0; index < PatternBank::defaultLength; ++index)
                        pattern.steps[static_cast<size_t> (voice)][static_cast<size_t> (index)] = std::array { Step::off(), Step::on(), Step::accent() }[static_cast<size_t> ((index * voice + p) % 3)];
            }
            kit.patterns = set;
            kit.pattern = 5;
        }
        return kit;
    }

    // Whether two kits' values are the same sound: each within half of its
    // parameter's step (a thousandth, the volume's 0.1 dB), to which the
    // parameters round what they are set to.
    inline ::testing::AssertionResult sameSound (const std::array<float, Params::numParameters>& a,
                                                 const std::array<float, Params::numParameters>& b)
    {
        for (int index = 0; index < Params::numParameters; ++index)
        {
            const auto halfStep = Params::rangeOf (Params::ids()[index]).interval / 2.0f + 1.0e-6f;
            const auto i = static_cast<size_t> (index);
            if (std::abs (a[i] - b[i]) > halfStep)
                return ::testing::AssertionFailure() << Params::ids()[index] << ": " << a[i] << " against " << b[i];
        }
        return ::testing::AssertionSuccess();
    }

    // An entry of the editor's menu below the list, by its text.
    inline juce::PopupMenu::Item menuEntry (ZabroEditor& editor, const juce::String& text)
    {
        juce::PopupMenu menu;
        editor.getPresetBox().addWindowEntries (menu);
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (items.getItem().text == text)
                return items.getItem();
        ADD_FAILURE() << "no menu entry " << text;
        return juce::PopupMenu::Item();
    }

    inline const juce::String ellipsis = juce::String::charToString (0x2026);

    // Points the user's kit folder and the example folders at folders of
    // the test's own while it lives: XDG_DATA_HOME for the user's,
    // XDG_DATA_DIRS for the examples.
    class ScopedKitFolders
    {
    public:
        ScopedKitFolders()
        {
            dataHome().createDirectory();
            dataDir().createDirectory();
            replace ("XDG_DATA_HOME", dataHome(), previousHome);
            replace ("XDG_DATA_DIRS", dataDir(), previousDirs);
        }

        ~ScopedKitFolders()
        {
            restore ("XDG_DATA_HOME", previousHome);
            restore ("XDG_DATA_DIRS", previousDirs);
            root.getFile().deleteRecursively();
        }

        juce::File userKits() const { return dataHome().getChildFile ("osk-zabro/kits"); }
        juce::File exampleKits() const { return dataDir().getChildFile ("osk-zabro/example-kits"); }

    private:
        juce::File dataHome() const { return root.getFile().getChildFile ("data-home"); }
        juce::File dataDir() const { return root.getFile().getChildFile ("data-dir"); }

        static void replace (const char* name, const juce::File& value, std::optional<juce::String>& previous)
        {
            if (const char* old = std::getenv (name))
                previous = juce::String (old);
            setenv (name, value.getFullPathName().toRawUTF8(), 1);
        }

        static void restore (const char* name, const std::optional<juce::String>& previous)
        {
            if (previous.has_value())
                setenv (name, previous->toRawUTF8(), 1);
            else
                unsetenv (name);
        }

        juce::TemporaryFile root;
        std::optional<juce::String> previousHome, previousDirs;
    };
}
