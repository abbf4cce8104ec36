#include "HostGroove.h"
#include "HostPlatform.h"
#include "HostedPlugin.h"
#include "ui/EditorLayout.h"
#include "ui/SequencerLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Kits through the built bundles of both plug-ins: a kit file in the user's
// kit folder, loaded with the editor's arrow as a user clicks it, sounds as
// the same values set through the host's parameters, and a kit the plug-in
// refuses changes nothing.
namespace
{
    constexpr const char* kitName = "Host Kit";

    // The user's kit folder and the example folders point at folders of the
    // test's own; the plug-in reads them when its editor opens.
    struct ScopedKitFolder
    {
        juce::TemporaryFile root;

        ScopedKitFolder()
        {
            setenv ("XDG_DATA_HOME", root.getFile().getChildFile ("data").getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_DATA_DIRS", root.getFile().getChildFile ("no-examples").getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedKitFolder()
        {
            root.getFile().deleteRecursively();
        }

        juce::File kitFile (const juce::String& name) const
        {
            return root.getFile().getChildFile ("data/osk-zabro/kits").getChildFile (name + ".zabrokit");
        }
    };

    // A kit file written as a user shares one, with every parameter away
    // from its default and the factory programs' values.
    juce::var kitDocument()
    {
        auto parameters = std::make_unique<juce::DynamicObject>();
        for (int index = 0; index < host::numPluginParameters; ++index)
            parameters->setProperty (host::parameterStringID (index), 0.07 + 0.04 * index);
        parameters->setProperty ("volume", -9.5);

        auto document = std::make_unique<juce::DynamicObject>();
        document->setProperty ("format", "OSK ZABRO kit");
        document->setProperty ("version", 1);
        document->setProperty ("name", kitName);
        document->setProperty ("parameters", juce::var (parameters.release()));
        return juce::var (document.release());
    }

    void writeKit (const juce::File& file, const juce::var& document)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (document)));
    }

    std::vector<float> hostValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (int index = 0; index < host::numPluginParameters; ++index)
            values.push_back (host::parameter (plugin, index)->getValue());
        return values;
    }

    // Clicks the arrow that steps back through the browser's list: from the
    // first factory program, it wraps around to the last of the user's kits.
    void clickPreviousKit (const host::EditorWindow& window)
    {
        const auto box = EditorLayout::compute ({ 0, 0, 700, 720 }).presetBox;
        ASSERT_TRUE (clickAt (window.nativeWindow(), box.getRight() + 4 + box.getHeight() / 4, box.getY() + box.getHeight() / 4));
    }

    juce::String savedKitName (juce::AudioPluginInstance& plugin)
    {
        const auto bytes = host::componentState (plugin);
        return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize())["kit"].toString();
    }

    long differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        long count = 0;
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int sample = 0; sample < a.getNumSamples(); ++sample)
                count += a.getSample (channel, sample) != b.getSample (channel, sample) ? 1 : 0;
        return count;
    }

    class KitHost : public ::testing::TestWithParam<bool>
    {
    protected:
        juce::File bundleFile() const { return GetParam() ? host::multiBundle() : host::bundle(); }
    };
}

TEST_P (KitHost, KitLoadedWithTheEditorSoundsAsTheSameValuesSetByHand)
{
    const ScopedKitFolder folder;
    writeKit (folder.kitFile (kitName), kitDocument());

    const auto withKit = host::createPreparedInstance (bundleFile());
    const auto byHand = host::createPreparedInstance (bundleFile());
    ASSERT_NE (withKit, nullptr);
    ASSERT_NE (byHand, nullptr);
    const auto defaults = hostValues (*withKit);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (withKit->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        const host::EditorWindow window (*editor);
        ASSERT_TRUE (window.waitUntilDrawn());
        clickPreviousKit (window);
        ASSERT_TRUE (host::pumpUntil ([&] { return hostValues (*withKit) != defaults; }, std::chrono::seconds (30)));
        ASSERT_TRUE (host::waitUntilHostShowsPluginValues (*withKit));
    }

    // Every value is the kit's, to the parameter's step, and the state names the kit.
    const auto pluginValues = host::pluginSideValues (*withKit);
    const auto kit = kitDocument()["parameters"];
    for (int index = 0; index < host::numPluginParameters; ++index)
    {
        const auto id = host::parameterStringID (index);
        EXPECT_NEAR (pluginValues.at (id), static_cast<double> (kit[juce::Identifier (id)]), host::plainStep (index)) << id;
    }
    EXPECT_EQ (savedKitName (*withKit), kitName);

    for (int index = 0; index < host::numPluginParameters; ++index)
        host::parameter (*byHand, index)->setValueNotifyingHost (host::parameter (*withKit, index)->getValue());
    host::settle (*withKit);
    host::settle (*byHand);

    const auto fromKit = host::play (*withKit, host::grooveLength, host::groove);
    const auto fromHand = host::play (*byHand, host::grooveLength, host::groove);
    EXPECT_GT (fromKit.getMagnitude (0, 0, fromKit.getNumSamples()), 0.01f);
    EXPECT_EQ (differingSamples (fromKit, fromHand), 0);
}

// A kit loaded with the editor is one step of the panel's UNDO and REDO:
// every value goes back to the one before, as the host reads them, and again.
TEST_P (KitHost, KitLoadIsUndoneAndRedoneFromThePanel)
{
    const ScopedKitFolder folder;
    writeKit (folder.kitFile (kitName), kitDocument());

    const auto plugin = host::createPreparedInstance (bundleFile());
    ASSERT_NE (plugin, nullptr);
    const auto defaults = hostValues (*plugin);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        const host::EditorWindow window (*editor);
        ASSERT_TRUE (window.waitUntilDrawn());
        clickPreviousKit (window);
        ASSERT_TRUE (host::pumpUntil ([&] { return hostValues (*plugin) != defaults; }, std::chrono::seconds (30)));
        const auto kitValues = hostValues (*plugin);

        ASSERT_TRUE (window.clickSequencerSwitch());
        ASSERT_TRUE (host::pumpUntil ([&] { return editor->getWidth() == 700 + 560; }, std::chrono::seconds (30)));
        const auto panel = SequencerLayout::compute ({ 700, 0, 560, 720 });
        const auto click = [&window] (juce::Rectangle<int> area) { return clickAt (window.nativeWindow(), area.getCentreX(), area.getCentreY()); };

        ASSERT_TRUE (click (panel.undoButton));
        EXPECT_TRUE (host::pumpUntil ([&] { return hostValues (*plugin) == defaults; }, std::chrono::seconds (30)));
        ASSERT_TRUE (click (panel.redoButton));
        EXPECT_TRUE (host::pumpUntil ([&] { return hostValues (*plugin) == kitValues; }, std::chrono::seconds (30)));
    }
    editor.reset();
}

TEST_P (KitHost, ARefusedKitLeavesEveryValue)
{
    const ScopedKitFolder folder;
    auto document = kitDocument();
    document["parameters"].getDynamicObject()->setProperty ("volume", 12.0);
    writeKit (folder.kitFile (kitName), document);

    const auto plugin = host::createPreparedInstance (bundleFile());
    ASSERT_NE (plugin, nullptr);
    const auto before = hostValues (*plugin);
    const auto stateBefore = host::componentState (*plugin);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        const host::EditorWindow window (*editor);
        ASSERT_TRUE (window.waitUntilDrawn());
        const auto coloursBefore = countDistinctColours (window.nativeWindow(), 0, 0, 700, 720);
        clickPreviousKit (window);

        // The refusal shows over the whole window, which changes its colours.
        EXPECT_TRUE (host::pumpUntil ([&] { return countDistinctColours (window.nativeWindow(), 0, 0, 700, 720) != coloursBefore; },
                                      std::chrono::seconds (30)));
    }
    editor.reset();

    host::letPluginCatchUp (*plugin);
    EXPECT_EQ (hostValues (*plugin), before);
    EXPECT_EQ (host::componentState (*plugin), stateBefore);
    EXPECT_EQ (savedKitName (*plugin), "");
}

INSTANTIATE_TEST_SUITE_P (BothPlugIns, KitHost, ::testing::Bool(),
                          [] (const auto& testInfo) { return testInfo.param ? std::string ("Multi") : std::string ("Zabro"); });
