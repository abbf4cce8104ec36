#pragma once

#include "app/DrumMachine.h"
#include "app/StepGrid.h"
#include "ui/LabeledKnob.h"
#include "ui/OskLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The app's sequencer panel, beside the plug-in's window: the step grid of the
// selected pattern, the pattern buttons A to H, the pattern's length, the
// tempo and swing, play/stop, clear and copy, the MIDI clock sync switch, and
// the pattern files (save, load) and MIDI export.
class SequencerPanel : public juce::Component,
                       private juce::Timer
{
public:
    static constexpr int width = 560;
    static constexpr int height = 720;
    static constexpr int defaultRepeats = 4;    // of the pattern in an exported MIDI file

    // `examplePatterns` is where Load starts.
    SequencerPanel (DrumMachine& machine, const juce::File& examplePatterns);
    ~SequencerPanel() override;

    // Called whenever something the app keeps in its settings has changed.
    std::function<void()> onChange;

    void togglePlaying();

    // What the panel shows, once the drum machine has changed under it (a
    // pattern file loaded, the settings restored).
    void refresh();

    // The last message about a file: what was saved, loaded or exported, or
    // why not.
    juce::String statusText() const { return status.getText(); }

    StepGrid& getGrid() noexcept { return grid; }
    juce::TextButton& getPatternButton (int pattern) { return patternButtons[static_cast<size_t> (pattern)]; }
    juce::TextButton& getPlayButton() noexcept { return playButton; }

    // The file actions, without their dialogs.
    void loadPatternFile (const juce::File& file);
    void savePatternFile (const juce::File& file);
    void exportMidiFile (const juce::File& file);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void setUpKnobs();
    void setUpButtons();
    void selectPattern (int pattern);
    void changed();
    void showStatus (const juce::String& message, bool isProblem);
    void chooseCopyTarget();
    void chooseFile (const juce::String& title, bool forSaving, const juce::String& pattern, std::function<void (const juce::File&)> use);

    DrumMachine& machine;
    juce::File exampleFolder;
    osk::ui::OskLookAndFeel lnf;

    StepGrid grid;
    std::array<juce::TextButton, PatternBank::numPatterns> patternButtons;
    osk::ui::LabeledKnob lengthKnob { "LENGTH" }, tempoKnob { "TEMPO" }, swingKnob { "SWING" }, repeatsKnob { "REPEATS" };
    juce::TextButton playButton { "PLAY" }, clearButton { "CLEAR" }, copyButton { "COPY TO" };
    juce::TextButton syncButton { "MIDI SYNC" };
    juce::TextButton saveButton { "SAVE" }, loadButton { "LOAD" }, exportButton { "EXPORT MIDI" };
    juce::Label clockReading, status;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerPanel)
};
