#pragma once

#include "model/EditHistory.h"
#include "seq/DrumMachine.h"
#include "ui/LabeledKnob.h"
#include "ui/OskLookAndFeel.h"
#include "ui/PatternDragHandle.h"
#include "ui/RowControls.h"
#include "ui/SequencerLayout.h"
#include "ui/SongStrip.h"
#include "ui/StepGrid.h"
#include "ui/UndoKeys.h"
#include "ui/StepLane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The sequencer panel, beside the plug-in's window: the step grid of the
// selected pattern a page of 16 steps at a time, with the page buttons above
// it, each row's name, length, mute and solo beside it and the lane of the
// selected row under it; the pattern buttons A to H, the pattern's length,
// swing and seed (NEW DICE picks another), play/stop, the FILL latch, clear
// and copy, the pattern files (save, load), MIDI export and a handle that
// drags the pattern out as a MIDI file, and the song: SONG and LOOP, and the
// strip that edits the song's entries (while SONG is on, MIDI export and the
// handle give the whole song once). In the app it also has the tempo and
// the MIDI clock sync switch; in the plug-ins, whose host gives the tempo,
// the "play with host" switch instead, and play previews the pattern at the
// host's tempo.
class SequencerPanel : public juce::Component,
                       private juce::Timer
{
public:
    static constexpr int width = 560;
    static constexpr int height = 720;
    static constexpr int defaultRepeats = 4;    // of the pattern in an exported MIDI file

    struct Options
    {
        bool withHost = false;          // the plug-ins' panel
        juce::File examplePatterns;     // where Load starts
        EditHistory* history = nullptr; // what UNDO and REDO step through; none: they stay off
    };

    SequencerPanel (DrumMachine& machine, const Options& options);
    ~SequencerPanel() override;

    // Called whenever something kept with the patterns has changed.
    std::function<void()> onChange;

    void togglePlaying();

    // Shows the voice's row in the lane, as a click on its name does.
    void selectRow (int voice);

    // What the panel shows, once the drum machine has changed under it (a
    // pattern file loaded, the settings restored).
    void refresh();

    // The last message about a file: what was saved, loaded or exported, or
    // why not.
    juce::String statusText() const { return status.getText(); }
    // The seed of the pattern shown, as the panel shows it.
    juce::String seedText() const { return seedReading.getText(); }

    StepGrid& getGrid() noexcept { return grid; }
    StepLane& getLane() noexcept { return lane; }
    RowControls& getRowControls (int voice) { return *rowControls[voice]; }
    juce::TextButton& getPageButton (int page) { return pageButtons[static_cast<size_t> (page)]; }
    ContextMenuControl<juce::TextButton>& getFillButton() noexcept { return fillButton; }
    juce::TextButton& getUndoButton() noexcept { return undoButton; }
    juce::TextButton& getRedoButton() noexcept { return redoButton; }

    // Undoes or redoes the last edit, as UNDO and REDO do; false when there
    // was none to undo or redo.
    bool perform (UndoKeys::Action action);
    juce::TextButton& getNewDiceButton() noexcept { return newDiceButton; }
    osk::ui::LabeledKnob& getLengthKnob() noexcept { return lengthKnob; }
    osk::ui::LabeledKnob& getRepeatsKnob() noexcept { return repeatsKnob; }
    juce::TextButton& getPatternButton (int pattern) { return patternButtons[static_cast<size_t> (pattern)]; }
    juce::TextButton& getPlayButton() noexcept { return playButton; }
    juce::TextButton& getPlayWithHostButton() noexcept { return playWithHostButton; }
    osk::ui::LabeledKnob& getTempoKnob() noexcept { return tempoKnob; }
    PatternDragHandle& getDragHandle() noexcept { return dragHandle; }
    juce::TextButton& getSongButton() noexcept { return songButton; }
    juce::TextButton& getLoopButton() noexcept { return loopButton; }
    SongStrip& getSongStrip() noexcept { return songStrip; }

    // The page of 16 steps the grid and the lane show (0 to 3).
    int shownPage() const noexcept { return currentPage; }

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
    void setUpRows();
    void setUpPagesAndLive();
    void setUpSong();
    void selectPattern (int pattern);
    int longestRow() const noexcept;
    int pageCount() const noexcept;     // as many as the longest row needs
    void showPage (int newPage);
    void showPages();
    void showPlaying();
    void showSongSwitches();
    void rollNewSeed();
    void stepsChanged();
    void changed();
    void showHistory();
    void showStatus (const juce::String& message, bool isProblem);
    void chooseCopyTarget();
    void chooseFile (const juce::String& title, bool forSaving, const juce::String& pattern, std::function<void (const juce::File&)> use);
    juce::File writeDraggedMidiFile();
    bool writeMidiFile (const juce::File& file);
    int exportRepeats();
    bool exportsSong() const noexcept;
    juce::String exportDescription();

    DrumMachine& machine;
    const Options options;
    osk::ui::OskLookAndFeel lnf;

    StepGrid grid;
    StepLane lane;
    juce::OwnedArray<RowControls> rowControls;
    std::array<juce::TextButton, PatternBank::numPatterns> patternButtons;
    std::array<juce::TextButton, SequencerLayout::numPages> pageButtons;
    osk::ui::LabeledKnob lengthKnob { "LENGTH" }, tempoKnob { "TEMPO" }, swingKnob { "SWING" }, repeatsKnob { "REPEATS" };
    juce::TextButton playButton { "PLAY" }, clearButton { "CLEAR" }, copyButton { "COPY TO" };
    ContextMenuControl<juce::TextButton> fillButton { "FILL" };
    juce::TextButton newDiceButton { "NEW DICE" };
    juce::TextButton undoButton { "UNDO" }, redoButton { "REDO" };
    juce::Label seedReading;
    juce::TextButton syncButton { "MIDI SYNC" }, playWithHostButton { "PLAY WITH HOST" };
    juce::TextButton saveButton { "SAVE" }, loadButton { "LOAD" }, exportButton { "EXPORT MIDI" };
    PatternDragHandle dragHandle;
    juce::TextButton songButton { "SONG" }, loopButton { "LOOP" };
    SongStrip songStrip;
    juce::File dragFolder;
    juce::Label clockReading, status;
    juce::Random dice;
    int shownPattern = -1, shownReplacement = -1;
    int currentPage = 0, selectedRow = 0;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerPanel)
};
