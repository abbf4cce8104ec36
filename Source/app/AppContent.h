#pragma once

#include "PluginEditor.h"
#include "model/InstrumentModel.h"
#include "ui/SequencerPanel.h"

// What the app's window shows: the plug-in's editor, and the sequencer panel
// to its right, zoomed with the editor.
class AppContent : public juce::Component
{
public:
    AppContent (juce::AudioProcessor& processor, InstrumentModel& model, const juce::File& examplePatterns);
    ~AppContent() override;

    ZabroEditor& getEditor() noexcept { return *editor; }
    SequencerPanel& getPanel() noexcept { return panel; }

private:
    void applyZoom();

    juce::AudioProcessor& processor;
    std::unique_ptr<ZabroEditor> editor;
    SequencerPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppContent)
};
