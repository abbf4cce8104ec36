#pragma once

#include "seq/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The song's entries, as many at a time as the list has slots: each its
// pattern and repeats ("B ×4") over its place in the song. The selected entry
// is lit in the accent; the playing one is outlined, with its repeat ("2/4")
// in place of its place. A click on an entry selects it; the arrows at the
// ends (and the wheel) scroll the list, and an arrow is lit while the playing
// entry lies beyond it.
class SongEntryList : public juce::Component
{
public:
    explicit SongEntryList (const Song& song);

    // "×4": an entry's repeats as the list and the strip's box show them.
    static juce::String repeatsText (int repeats);

    // After the entries changed: the selection stays on an entry (the last
    // one when it was past the end) and in view.
    void showSong();
    // The entry playing and its repeat, from 0; -1 while no song plays.
    void showPlaying (int entry, int repeat);

    // The entry selected; -1 while the song is empty.
    int selected() const noexcept { return selectedEntry; }
    void select (int entry);
    // The entry in the first slot.
    int firstShown() const noexcept { return first; }
    void scrollBy (int entries);

    // Called after a click has selected another entry.
    std::function<void()> onSelect;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    void scrollTo (int entry);
    void keepSelectionInView();
    void paintEntry (juce::Graphics& g, juce::Rectangle<float> slot, int entry) const;
    void paintArrow (juce::Graphics& g, juce::Rectangle<int> area, bool pointsRight, bool canScroll, bool playingBeyond) const;

    const Song& song;
    int selectedEntry = -1, first = 0;
    int playingEntry = -1, playingRepeat = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongEntryList)
};
