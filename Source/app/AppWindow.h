#pragma once

#include "app/AppContent.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The app's window: the plug-in, played through the audio and MIDI devices
// the framework's standalone holder opens, with the sequencer panel beside
// its editor. The Options button offers the framework's audio and MIDI
// settings and its state files. The app's settings keep the devices, the
// window's place, the plug-in's state and the drum machine's patterns.
class AppWindow : public juce::DocumentWindow
{
public:
    // The window opens at the given zoom, or at the user's default.
    AppWindow (const juce::String& title, juce::PropertySet& settings, std::optional<int> zoom);
    ~AppWindow() override;

    // Writes the plug-in's state and the drum machine into the settings.
    void saveState();

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    InstrumentModel& instrument();
    void takeProcessor();
    void showContent (std::optional<int> zoom);
    void showOptionsMenu();
    void resetToDefaultState();
    void restorePosition();

    juce::PropertySet& appSettings;
    juce::StandalonePluginHolder holder;
    juce::TextButton optionsButton { "Options" };
    AppContent* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppWindow)
};
