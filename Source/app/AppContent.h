#pragma once

#include "PluginProcessor.h"
#include "ui/SequencerPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What the app's window shows: the plug-in's editor, and the sequencer panel
// to its right.
class AppContent : public juce::Component
{
public:
    AppContent (ZabroProcessor& processor, DrumMachine& machine, const juce::File& examplePatterns);
    ~AppContent() override;

    juce::AudioProcessorEditor& getEditor() noexcept { return *editor; }
    SequencerPanel& getPanel() noexcept { return panel; }

    void resized() override;

private:
    ZabroProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    SequencerPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppContent)
};
