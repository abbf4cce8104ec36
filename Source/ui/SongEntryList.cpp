/*
 * Shows the song as a line of entry slots between two arrows and handles choosing and scrolling
 * with the mouse. first is the entry in the leftmost slot; painting and mouse clicks both count
 * from it, and scrollTo() keeps it within the song. After the song has changed, showSong() has to
 * be called to bring the selection and first back into range. The playing position arrives through
 * showPlaying() and alters colours and the text in the slot, but never scrolls the list.
 */
#include "SongEntryList.h"

#include "seq/PatternBank.h"
#include "ui/ArrowGlyph.h"
#include "ui/SequencerLayout.h"
#include "ui/Theme.h"

namespace
{
    constexpr float corner = 3.0f;

    juce::String entryText (Song::Entry entry)
    {
        return PatternBank::patternLabel (entry.pattern) + " " + SongEntryList::repeatsText (entry.repeats);
    }
}

juce::String SongEntryList::repeatsText (int repeats)
{
    // 0x00d7 is the code point of the multiplication sign, so 4 repeats read as that sign followed
    // by 4.
    return juce::String::charToString (0x00d7) + juce::String (repeats);
}

SongEntryList::SongEntryList (const Song& songToShow)
    : song (songToShow)
{
}

void SongEntryList::showSong()
{
    const int size = song.size();
    // -1 means nothing is selected, the case for an empty song. Otherwise the selection moves to
    // the nearest entry left: with entry 4 selected, a song cut to 4 entries selects 3, and a
    // first entry turns -1 into 0.
    selectedEntry = size == 0 ? -1 : juce::jlimit (0, size - 1, selectedEntry);
    keepSelectionInView();
    repaint();
}

void SongEntryList::showPlaying (int entry, int repeat)
{
    // Repaints on a real change alone, so it costs little to call this repeatedly with the same
    // position.
    if (entry != playingEntry || repeat != playingRepeat)
    {
        playingEntry = entry;
        playingRepeat = repeat;
        repaint();
    }
}

// Ignores an entry outside the song and does not call onSelect; that is left to mouseDown(), so a
// selection made in code is not reported back.
void SongEntryList::select (int entry)
{
    if (entry < 0 || entry >= song.size())
        return;
    selectedEntry = entry;
    keepSelectionInView();
    repaint();
}

void SongEntryList::scrollBy (int entries)
{
    scrollTo (first + entries);
}

// The last slots are filled whenever the song has the entries for them.
void SongEntryList::scrollTo (int entry)
{
    // With 10 entries and, say, 6 slots, first stops at 4. A song shorter than the slots would
    // give a negative limit, hence the max with 0.
    const int newFirst = juce::jlimit (0, std::max (0, song.size() - SequencerLayout::songSlots), entry);
    if (newFirst != first)
    {
        first = newFirst;
        repaint();
    }
}

// Scrolls no further than needed: with 6 slots from entry 0, selecting entry 7 moves first to 7 -
// 6 + 1 = 2. The last branch is not idle: it limits first again after the song has become shorter.
void SongEntryList::keepSelectionInView()
{
    if (selectedEntry >= 0 && selectedEntry < first)
        scrollTo (selectedEntry);
    else if (selectedEntry >= first + SequencerLayout::songSlots)
        scrollTo (selectedEntry - SequencerLayout::songSlots + 1);
    else
        scrollTo (first);
}

void SongEntryList::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    const auto parts = SequencerLayout::songListParts (getLocalBounds());
    const int size = song.size();

    if (size == 0)
    {
        g.setColour (theme.textFaint);
        g.setFont (osk::ui::sansFont (theme.smallSize + 1.0f, false));
        g.drawText ("No song: + or SONG adds the pattern shown", parts.back.getUnion (parts.on), juce::Justification::centred);
        return;
    }

    const int last = first + SequencerLayout::songSlots - 1;
    paintArrow (g, parts.back, false, first > 0, playingEntry >= 0 && playingEntry < first);
    paintArrow (g, parts.on, true, last < size - 1, playingEntry > last);
    // Slots past the end of the song stay blank.
    for (int slot = 0; slot < SequencerLayout::songSlots && first + slot < size; ++slot)
        paintEntry (g, parts.slots[static_cast<size_t> (slot)].toFloat(), first + slot);
}

void SongEntryList::paintEntry (juce::Graphics& g, juce::Rectangle<float> slot, int entry) const
{
    const auto& theme = osk::ui::mutableTheme();
    const bool isSelected = entry == selectedEntry, isPlaying = entry == playingEntry;

    g.setColour (isSelected ? theme.accent.withAlpha (0.22f) : theme.surface);
    g.fillRoundedRectangle (slot, corner);
    if (isSelected || isPlaying)
    {
        // An entry both playing and selected gets the playing outline, while its fill still marks
        // the selection.
        g.setColour (isPlaying ? theme.secondaryBright : theme.accent);
        g.drawRoundedRectangle (slot.reduced (0.75f), corner, 1.5f);
    }

    auto text = slot.reduced (1.0f, 2.0f);
    const auto place = text.removeFromBottom (11.0f);
    g.setColour (isSelected ? theme.accentBright : theme.textDim);
    g.setFont (osk::ui::monoFont (theme.bodySize, true));
    g.drawText (entryText (song.entry (entry)), text, juce::Justification::centred);

    g.setFont (osk::ui::monoFont (theme.smallSize - 1.0f, true));
    if (isPlaying)
    {
        g.setColour (theme.secondaryBright);
        // playingRepeat counts from 0, so a value of 1 in an entry of 4 repeats shows "2/4".
        // Entries not playing show their place in the song, from 1.
        g.drawText (juce::String (playingRepeat + 1) + "/" + juce::String (song.entry (entry).repeats), place, juce::Justification::centred);
    }
    else
    {
        g.setColour (theme.textFaint);
        g.drawText (juce::String (entry + 1), place, juce::Justification::centred);
    }
}

// Dim where there is nothing to scroll to; lit while the playing entry lies
// that way, out of view.
void SongEntryList::paintArrow (juce::Graphics& g, juce::Rectangle<int> area, bool pointsRight, bool canScroll, bool playingBeyond) const
{
    const auto& theme = osk::ui::mutableTheme();
    g.setColour (playingBeyond ? theme.secondaryBright : canScroll ? theme.textDim : theme.outline);
    ArrowGlyph::paint (g, area.toFloat(), pointsRight);
}

void SongEntryList::mouseDown (const juce::MouseEvent& event)
{
    const auto parts = SequencerLayout::songListParts (getLocalBounds());
    const auto at = event.getPosition();
    // An arrow moves by a whole view, and scrollTo() shortens the last move at either end.
    if (parts.back.contains (at))
        scrollBy (-SequencerLayout::songSlots);
    else if (parts.on.contains (at))
        scrollBy (SequencerLayout::songSlots);

    for (int slot = 0; slot < SequencerLayout::songSlots; ++slot)
        if (parts.slots[static_cast<size_t> (slot)].contains (at) && first + slot < song.size())
        {
            // Selects first, so that the listener finds the new selection.
            select (first + slot);
            if (onSelect)
                onSelect();
        }
}

void SongEntryList::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One entry for each wheel event however large, towards the start for a positive deltaY; a
    // purely sideways movement does nothing.
    if (wheel.deltaY != 0.0f)
        scrollBy (wheel.deltaY > 0.0f ? -1 : 1);
}
