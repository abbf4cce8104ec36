#pragma once

#include "seq/DrumMachine.h"
#include "ui/SongEntryList.h"
#include "ui/SongValueBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The song's editor under the sequencer panel's file row: the list of the
// song's entries, the selected entry's pattern and repeats, and the buttons
// that add an entry after the selected one (the pattern the grid shows, once),
// remove the selected one and move it earlier or later. With the SONG and
// LOOP switches, which the panel places at the file row's end, it keeps SONG
// on only with a song: SONG switched on with no song first adds the pattern
// shown, and removing the last entry switches SONG off.
class SongStrip : public juce::Component
{
public:
    explicit SongStrip (DrumMachine& machine);

    // Called after the song, LOOP or SONG has changed.
    std::function<void()> onEdit;

    void switchSong();
    void switchLoop();

    // What the strip shows, once the song has changed under it.
    void showSong();
    // The entry playing and its repeat, as the audio thread last played them.
    void showPlaying();

    SongEntryList& getList() noexcept { return list; }
    SongValueBox& getPatternBox() noexcept { return patternBox; }
    SongValueBox& getRepeatsBox() noexcept { return repeatsBox; }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::TextButton& getRemoveButton() noexcept { return removeButton; }
    juce::TextButton& getEarlierButton() noexcept { return earlierButton; }
    juce::TextButton& getLaterButton() noexcept { return laterButton; }

    void resized() override;

private:
    Song& song() noexcept { return machine.patterns().song(); }
    void setUpButton (juce::TextButton& button, juce::juce_wchar symbol, std::function<void()> action);
    void add();
    void removeSelected();
    void moveSelected (int places);
    void replaceSelected (Song::Entry entry);
    void edit (const Song::Entries& entries, int selectedAfter);
    void edited();
    void showSelected();

    DrumMachine& machine;
    SongEntryList list;
    SongValueBox patternBox, repeatsBox;
    juce::TextButton addButton, removeButton, earlierButton, laterButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongStrip)
};
