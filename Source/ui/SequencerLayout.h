#pragma once

#include "dsp/Drum.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything of the sequencer panel goes, for a panel at the given
// bounds: the rows' controls left of the step grid, the page buttons above
// it, the lane under it, whose columns lie under the grid's columns, and the
// song's strip under the file row.
//
// The functions that split an area work in whatever coordinates the area is
// given in, so a component can lay out its own parts from its local bounds
// and a test can find the same parts in a window.
struct SequencerLayout
{
    static constexpr int stepsPerPage = 16;
    static constexpr int numPages = 4;          // of 16 steps: rows of up to 64
    static constexpr int numLaneTabs = 5;
    static constexpr int stepsPerBeat = 4;
    static constexpr int lengthArrowWidth = 13;     // the ends of a row's length box and of the song's value boxes
    static constexpr int songSlots = 6;             // the song's entries shown at once

    // A row's controls: its name (a click selects the row for the lane), its
    // length (a box whose left and right ends step it down and up) and its
    // mute and solo switches.
    struct RowControls
    {
        juce::Rectangle<int> name, length, lengthDown, lengthUp, mute, solo;
    };

    // The lane: its tabs along the top, its readout of the step it points at
    // on the left, and its columns, one under each of the grid's.
    struct Lane
    {
        std::array<juce::Rectangle<int>, numLaneTabs> tabs;
        juce::Rectangle<int> readout, body;
    };

    // The song's strip: its list of entries, the selected entry's pattern and
    // repeats (boxes whose ends step them down and up, as a row's length box
    // does), and the buttons that add an entry after the selected one, remove
    // the selected one and move it earlier or later.
    struct SongStrip
    {
        juce::Rectangle<int> list, pattern, patternDown, patternUp, repeats, repeatsDown, repeatsUp;
        juce::Rectangle<int> add, remove, moveEarlier, moveLater;
    };

    // The song's list: the arrows at its ends, which scroll it back and on by
    // as many entries as it shows, and the slots between them, one an entry.
    struct SongList
    {
        juce::Rectangle<int> back, on;
        std::array<juce::Rectangle<int>, songSlots> slots;
    };

    juce::Rectangle<int> header, undoButton, redoButton, patternRow, clearButton, copyButton, stepsBackdrop, pageRow, grid, lane;
    juce::Rectangle<int> knobRow, playButton, fillButton, transportSwitch, clockReading, fileRow, status;
    juce::Rectangle<int> songSwitch, loopSwitch, song;     // SONG and LOOP at the file row's end, the song's strip
    std::array<juce::Rectangle<int>, numPages> pageButtons;
    std::array<juce::Rectangle<int>, Drum::numVoices> rowControls;

    static SequencerLayout compute (juce::Rectangle<int> panelBounds);

    // The parts of one row's controls, for the row's controls' area.
    static RowControls rowParts (juce::Rectangle<int> area);

    // The lane's parts, for the lane's area.
    static Lane laneParts (juce::Rectangle<int> area);

    // The song strip's parts, for the strip's area, and the song list's, for
    // the list's area.
    static SongStrip songParts (juce::Rectangle<int> area);
    static SongList songListParts (juce::Rectangle<int> area);

    // A voice's row of an area holding all seven, in voice order.
    static juce::Rectangle<int> row (juce::Rectangle<int> area, int voice);

    // The column of the index-th step of a page (0 to 15), over the whole
    // height of an area as wide as the grid; the beats are set apart.
    static juce::Rectangle<int> column (juce::Rectangle<int> area, int index);

    // The column that holds x, or -1 when none does.
    static int columnAt (juce::Rectangle<int> area, int x);

    // The cell of a voice's step in the grid's area.
    static juce::Rectangle<int> cell (juce::Rectangle<int> grid, int voice, int index);
};
