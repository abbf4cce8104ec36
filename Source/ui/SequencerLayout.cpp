/*
 * Computes the sequencer panel's rectangles from fixed sizes and the bounds given. compute places
 * the large areas, and the other functions split one of those areas further. Rectangles are cut by
 * taking slices off a copy, so the order of the cuts is the order on screen. The page row, the
 * grid and the lane's body share one left inset, which keeps their columns in line.
 */
#include "SequencerLayout.h"

namespace
{
    constexpr int margin = 20;
    constexpr int rowControlsWidth = 130;
    constexpr int controlsGap = 8;          // between the rows' controls (or the lane's readout) and the steps
    constexpr int rowHeight = 30;
    constexpr int pageButtonWidth = 58;
    constexpr int buttonGap = 6;
    constexpr int beatGap = 6;              // extra space before each beat's first step, so the beats read at a glance
    constexpr int laneTabHeight = 20;
    constexpr int laneTabGap = 4;
    constexpr int laneHeight = 110;
    constexpr int headerTop = 12, patternRowTop = 78, pageRowTop = 122;
    constexpr int gridTop = 148;
    // The tops below the grid build on one another, so a change of row height or voice count moves
    // all that follows. With seven voices the lane starts at 148 + 210 + 8 = 366, the controls at
    // 496, the file row at 618 and the song at 656.
    constexpr int laneTop = gridTop + Drum::numVoices * rowHeight + 8;
    constexpr int controlsTop = laneTop + laneHeight + 20;
    constexpr int controlsHeight = 108;
    constexpr int fileRowTop = controlsTop + controlsHeight + 14;
    constexpr int fileRowHeight = 32;
    constexpr int songTop = fileRowTop + fileRowHeight + 6;
    constexpr int songHeight = 30;
    constexpr int songSwitchWidth = 50;
    constexpr int knobRowWidth = 350;
    constexpr int transportWidth = 160;
    constexpr int playWidth = 96;
    constexpr int historyButtonWidth = 64;
    constexpr int clearWidth = 70, copyWidth = 80;

    // The row's controls, from the left: name, length, mute, solo.
    constexpr int nameWidth = 42, lengthWidth = 46, switchWidth = 17;

    // The song's strip, from the right: the four edit buttons, the repeats'
    // and the pattern's boxes; the list takes what is left.
    constexpr int songButtonWidth = 26, songButtonGap = 4, songGroupGap = 10;
    constexpr int songRepeatsWidth = 52, songPatternWidth = 44;
    constexpr int songArrowWidth = 16, songSlotGap = 4;

    // A band across the panel, inset by the margin on both sides, with y counted from the panel's
    // top: a panel 1000 wide gives a strip 960 wide.
    juce::Rectangle<int> strip (juce::Rectangle<int> panel, int y, int height)
    {
        return { panel.getX() + margin, panel.getY() + y, panel.getWidth() - 2 * margin, height };
    }
}

// Everything but the status line hangs from the panel's top, so with seven voices the panel must
// be at least 714 high to keep the status line clear of the song's strip, which ends at 686.
SequencerLayout SequencerLayout::compute (juce::Rectangle<int> panelBounds)
{
    SequencerLayout layout;
    layout.header = strip (panelBounds, headerTop, 60);
    // Keeps the last 64 + 6 + 64 = 134 pixels of the header for undo and redo.
    auto history = layout.header.withHeight (24).withTrimmedLeft (layout.header.getWidth() - 2 * historyButtonWidth - buttonGap);
    layout.undoButton = history.removeFromLeft (historyButtonWidth);
    layout.redoButton = history.withTrimmedLeft (buttonGap);
    layout.patternRow = strip (panelBounds, patternRowTop, 28);
    auto patternEnd = layout.patternRow;
    layout.copyButton = patternEnd.removeFromRight (copyWidth);
    patternEnd.removeFromRight (buttonGap);
    layout.clearButton = patternEnd.removeFromRight (clearWidth);
    // The inset of 130 + 8 must equal the grid's below and the one laneParts uses, or the columns
    // no longer line up.
    layout.pageRow = strip (panelBounds, pageRowTop, 20).withTrimmedLeft (rowControlsWidth + controlsGap);

    const auto rows = strip (panelBounds, gridTop, Drum::numVoices * rowHeight);
    layout.grid = rows.withTrimmedLeft (rowControlsWidth + controlsGap);
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        layout.rowControls[static_cast<size_t> (voice)] = row (rows, voice).withWidth (rowControlsWidth);

    layout.lane = strip (panelBounds, laneTop, laneHeight);
    // The rows are joined in at full width, so the backdrop also lies behind their controls; its
    // 10 extra pixels at the sides stay within the margin of 20.
    layout.stepsBackdrop = layout.pageRow.getUnion (rows).getUnion (layout.lane).expanded (10, 8);

    auto pages = layout.pageRow;
    for (auto& button : layout.pageButtons)
    {
        button = pages.removeFromLeft (pageButtonWidth);
        pages.removeFromLeft (buttonGap);
    }

    const auto controls = strip (panelBounds, controlsTop, controlsHeight);
    layout.knobRow = controls.withWidth (knobRowWidth);

    // The right-hand 160 pixels: play takes 96, and after the gap of 6 fill gets the remaining 58.
    auto transport = controls.withTrimmedLeft (controls.getWidth() - transportWidth);
    auto topLine = transport.removeFromTop (36);
    layout.playButton = topLine.removeFromLeft (playWidth);
    layout.fillButton = topLine.withTrimmedLeft (buttonGap);
    transport.removeFromTop (buttonGap);
    layout.transportSwitch = transport.removeFromTop (28);
    layout.clockReading = transport.removeFromTop (20);

    layout.fileRow = strip (panelBounds, fileRowTop, fileRowHeight);
    // Cut from a copy: fileRow itself keeps its full width, the two switches' area included.
    auto fileRowEnd = layout.fileRow;
    layout.loopSwitch = fileRowEnd.removeFromRight (songSwitchWidth);
    fileRowEnd.removeFromRight (buttonGap);
    layout.songSwitch = fileRowEnd.removeFromRight (songSwitchWidth);
    layout.song = strip (panelBounds, songTop, songHeight);
    // Counted from the panel's height, leaving 10 pixels below the line.
    layout.status = strip (panelBounds, panelBounds.getHeight() - 28, 18);
    return layout;
}

// The parts and gaps add up to exactly rowControlsWidth: 42 + 2 + 46 + 4 + 17 + 2 + 17 = 130.
// Widening one means widening that constant too, or the solo switch, cut last, gets squeezed.
SequencerLayout::RowControls SequencerLayout::rowParts (juce::Rectangle<int> area)
{
    auto band = area.reduced (0, 3);
    RowControls parts;
    parts.name = band.removeFromLeft (nameWidth);
    band.removeFromLeft (2);
    parts.length = band.removeFromLeft (lengthWidth);
    // The arrows overlap the length box rather than shrink it, leaving 20 pixels between them for
    // the number.
    parts.lengthDown = parts.length.withWidth (lengthArrowWidth);
    parts.lengthUp = parts.length.withTrimmedLeft (lengthWidth - lengthArrowWidth);
    band.removeFromLeft (4);
    parts.mute = band.removeFromLeft (switchWidth);
    band.removeFromLeft (2);
    parts.solo = band.removeFromLeft (switchWidth);
    return parts;
}

SequencerLayout::Lane SequencerLayout::laneParts (juce::Rectangle<int> area)
{
    Lane parts;
    auto tabRow = area.removeFromTop (laneTabHeight).withTrimmedLeft (rowControlsWidth + controlsGap);
    // Whole-pixel division, so up to 4 pixels stay free at the right: a row 822 wide gives (822 -
    // 16) / 5 = 161 a tab, with 1 left over.
    const int tabWidth = (tabRow.getWidth() - (numLaneTabs - 1) * laneTabGap) / numLaneTabs;
    for (auto& tab : parts.tabs)
    {
        tab = tabRow.removeFromLeft (tabWidth);
        tabRow.removeFromLeft (laneTabGap);
    }

    area.removeFromTop (laneTabGap);
    parts.readout = area.removeFromLeft (rowControlsWidth);
    parts.body = area.withTrimmedLeft (controlsGap);
    return parts;
}

SequencerLayout::SongStrip SequencerLayout::songParts (juce::Rectangle<int> area)
{
    SongStrip parts;
    // Taken from the right, so on screen they read add, remove, earlier, later.
    for (auto* button : { &parts.moveLater, &parts.moveEarlier, &parts.remove, &parts.add })
    {
        *button = area.removeFromRight (songButtonWidth);
        area.removeFromRight (songButtonGap);
    }
    // The loop has already left a gap of 4 after the add button; this brings it up to the group
    // gap of 10.
    area.removeFromRight (songGroupGap - songButtonGap);
    parts.repeats = area.removeFromRight (songRepeatsWidth);
    area.removeFromRight (songButtonGap);
    parts.pattern = area.removeFromRight (songPatternWidth);
    area.removeFromRight (songGroupGap);
    parts.list = area;

    const auto ends = [] (juce::Rectangle<int> box, juce::Rectangle<int>& down, juce::Rectangle<int>& up)
    {
        down = box.withWidth (lengthArrowWidth);
        up = box.withTrimmedLeft (box.getWidth() - lengthArrowWidth);
    };
    ends (parts.pattern, parts.patternDown, parts.patternUp);
    ends (parts.repeats, parts.repeatsDown, parts.repeatsUp);
    return parts;
}

SequencerLayout::SongList SequencerLayout::songListParts (juce::Rectangle<int> area)
{
    SongList parts;
    parts.back = area.removeFromLeft (songArrowWidth);
    parts.on = area.removeFromRight (songArrowWidth);
    area.reduce (songSlotGap / 2, 0);

    // The width stays fractional and only the edges are rounded, so errors don't pile up. With 688
    // pixels for the slots, each is 111.33 wide in theory: the first spans 0 to 111, the second
    // 115 to 227, and the last ends exactly at 688.
    const float width = static_cast<float> (area.getWidth() - (songSlots - 1) * songSlotGap) / songSlots;
    const auto edge = [area, width] (int slot) { return area.getX() + slot * songSlotGap + juce::roundToInt (static_cast<float> (slot) * width); };
    for (int slot = 0; slot < songSlots; ++slot)
        parts.slots[static_cast<size_t> (slot)] = area.withLeft (edge (slot)).withRight (edge (slot + 1) - songSlotGap);
    return parts;
}

juce::Rectangle<int> SequencerLayout::row (juce::Rectangle<int> area, int voice)
{
    // Neighbouring rows share a rounded edge, so they leave no gap and never overlap, though
    // heights may differ by a pixel: in an area 100 high, voice 3 spans 43 to 57.
    const auto edge = [area] (int index)
    {
        return area.getY() + juce::roundToInt (static_cast<float> (index * area.getHeight()) / Drum::numVoices);
    };
    return area.withTop (edge (voice)).withBottom (edge (voice + 1));
}

juce::Rectangle<int> SequencerLayout::column (juce::Rectangle<int> area, int index)
{
    constexpr int beatGaps = (stepsPerPage / stepsPerBeat - 1) * beatGap;
    const float width = static_cast<float> (area.getWidth() - beatGaps) / stepsPerPage;
    // Both edges use the shift of the column's own beat, which leaves the beat gap outside the
    // columns. In an area 822 wide a column is (822 - 18) / 16 = 50.25: column 3 ends at 201,
    // column 4 starts at 207 and column 15 ends at 822.
    const int shift = area.getX() + (index / stepsPerBeat) * beatGap;
    const auto edge = [width, shift] (int step) { return shift + juce::roundToInt (static_cast<float> (step) * width); };
    return area.withLeft (edge (index)).withRight (edge (index + 1));
}

int SequencerLayout::columnAt (juce::Rectangle<int> area, int x)
{
    // Asks column itself, so hits match what is laid out: an x in a beat gap gives -1, and a
    // shared edge belongs to the column on its right.
    for (int index = 0; index < stepsPerPage; ++index)
        if (column (area, index).getHorizontalRange().contains (x))
            return index;
    return -1;
}

juce::Rectangle<int> SequencerLayout::cell (juce::Rectangle<int> grid, int voice, int index)
{
    // The inset leaves 4 pixels between steps of a beat, and its 3 above and below match rowParts,
    // so cells and row controls are equally tall.
    return column (grid, index).getIntersection (row (grid, voice)).reduced (2, 3);
}
