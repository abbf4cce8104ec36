/*
 * Edits the song by copy: an action takes the song's entries, changes the copy and hands it to
 * edit(), which stores it, moves the selection, refreshes the controls and reports through onEdit.
 * The selected index lives in the list alone, so the boxes and buttons are worked out from it
 * again after every change. The SONG and LOOP switches act on the sequencer or song directly and
 * report the same way.
 */
#include "SongStrip.h"

#include "ui/SequencerLayout.h"

#include <cstddef>
#include <optional>

namespace
{
    std::ptrdiff_t offset (int index)
    {
        return static_cast<std::ptrdiff_t> (index);
    }
}

// The strip keeps a reference to the machine, and the list one to its song, so the machine must
// outlive the strip.
SongStrip::SongStrip (DrumMachine& drumMachine)
    : machine (drumMachine),
      list (drumMachine.patterns().song()),
      patternBox (0, PatternBank::numPatterns - 1, PatternBank::patternLabel),
      repeatsBox (1, Song::maximumRepeats, SongEntryList::repeatsText)
{
    list.onSelect = [this] { showSelected(); };
    addAndMakeVisible (list);

    // Starting from the stored entry keeps its repeats. The index is valid here: the box calls
    // back only while it shows a value, and showSelected() gives it one only with an entry
    // selected.
    patternBox.onChoose = [this] (int pattern)
    {
        auto entry = song().entry (list.selected());
        entry.pattern = pattern;
        replaceSelected (entry);
    };
    repeatsBox.onChoose = [this] (int repeats)
    {
        auto entry = song().entry (list.selected());
        entry.repeats = repeats;
        replaceSelected (entry);
    };
    addAndMakeVisible (patternBox);
    addAndMakeVisible (repeatsBox);

    setUpButton (addButton, '+', [this] { add(); });
    setUpButton (removeButton, 0x2212, [this] { removeSelected(); });
    setUpButton (earlierButton, 0x2190, [this] { moveSelected (-1); });
    setUpButton (laterButton, 0x2192, [this] { moveSelected (1); });

    showSong();
}

void SongStrip::setUpButton (juce::TextButton& button, juce::juce_wchar symbol, std::function<void()> action)
{
    button.setButtonText (juce::String::charToString (symbol));
    // A click on a button leaves the keyboard focus where it was.
    button.setWantsKeyboardFocus (false);
    button.onClick = std::move (action);
    addAndMakeVisible (button);
}

void SongStrip::switchSong()
{
    auto& sequencer = machine.sequencer();
    // The first entry goes in before SONG is switched on, so that SONG is not on with an empty
    // song.
    if (! sequencer.isSongOn() && song().isEmpty())
        song().setEntries ({ { sequencer.selectedPattern(), 1 } });
    sequencer.setSongOn (! sequencer.isSongOn());
    showSong();
    edited();
}

// LOOP means nothing without a song, and no pattern file keeps it without one.
void SongStrip::switchLoop()
{
    if (song().isEmpty())
        return;
    song().setLoops (! song().loops());
    edited();
}

void SongStrip::add()
{
    auto entries = song().entries();
    if (static_cast<int> (entries.size()) >= Song::maximumEntries)
        return;

    // With nothing selected, -1 + 1 inserts at the front. With entry 2 selected the new one lands
    // at 3 and becomes the selection.
    const int at = list.selected() + 1;
    entries.insert (entries.begin() + offset (at), { machine.sequencer().selectedPattern(), 1 });
    edit (entries, at);
}

void SongStrip::removeSelected()
{
    const int selected = list.selected();
    if (selected < 0)
        return;

    auto entries = song().entries();
    entries.erase (entries.begin() + offset (selected));
    if (entries.empty())
        machine.sequencer().setSongOn (false);
    // The next entry moves into the gap and is selected. Removing index 4 of 5 gives min (4, 3) =
    // 3, the new last one; removing the only entry gives -1, none.
    edit (entries, std::min (selected, static_cast<int> (entries.size()) - 1));
}

void SongStrip::moveSelected (int places)
{
    auto entries = song().entries();
    const int from = list.selected(), to = from + places;
    if (from < 0 || to < 0 || to >= static_cast<int> (entries.size()))
        return;

    std::swap (entries[static_cast<size_t> (from)], entries[static_cast<size_t> (to)]);
    edit (entries, to);
}

// Needs a selected entry, as the index is used unchecked.
void SongStrip::replaceSelected (Song::Entry entry)
{
    auto entries = song().entries();
    const int selected = list.selected();
    entries[static_cast<size_t> (selected)] = entry;
    edit (entries, selected);
}

void SongStrip::edit (const Song::Entries& entries, int selectedAfter)
{
    // The entries are stored before the selection moves, since the new index may exist only in the
    // new list. The callback comes last and finds song and strip in step.
    song().setEntries (entries);
    list.select (selectedAfter);
    showSong();
    edited();
}

void SongStrip::edited()
{
    if (onEdit)
        onEdit();
}

void SongStrip::showSong()
{
    list.showSong();
    showSelected();
}

void SongStrip::showSelected()
{
    const int selected = list.selected(), size = song().size();
    const auto entry = selected >= 0 ? std::optional<Song::Entry> (song().entry (selected)) : std::nullopt;
    patternBox.showValue (entry.has_value() ? std::optional<int> (entry->pattern) : std::nullopt);
    repeatsBox.showValue (entry.has_value() ? std::optional<int> (entry->repeats) : std::nullopt);

    addButton.setEnabled (size < Song::maximumEntries);
    removeButton.setEnabled (selected >= 0);
    earlierButton.setEnabled (selected > 0);
    // The last entry can't move later: of 3 entries, index 2 fails 2 < 2.
    laterButton.setEnabled (selected >= 0 && selected < size - 1);
}

void SongStrip::showPlaying()
{
    list.showPlaying (machine.playingEntry(), machine.playingRepeat());
}

void SongStrip::resized()
{
    const auto parts = SequencerLayout::songParts (getLocalBounds());
    list.setBounds (parts.list);
    patternBox.setBounds (parts.pattern);
    repeatsBox.setBounds (parts.repeats);
    addButton.setBounds (parts.add);
    removeButton.setBounds (parts.remove);
    earlierButton.setBounds (parts.moveEarlier);
    laterButton.setBounds (parts.moveLater);
}
