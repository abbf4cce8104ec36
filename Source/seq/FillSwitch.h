#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Whether fill is on at a sample of a block: while the FILL button is latched
// (or a bound control change holds it: the block is begun as latched then),
// or while MIDI note 32 is held on any channel, from the sample of its note-on
// (velocity above 0) to the sample of its note-off (or note-on at velocity 0).
//
// Audio thread: a block begins with its MIDI input, asks at its hits' samples
// and ends, carrying the note's state into the next block.
class FillSwitch
{
public:
    static constexpr int fillNote = 32;

    void beginBlock (const juce::MidiBuffer& input, bool latched) noexcept;
    bool isOnAt (int sample) const noexcept;
    void endBlock() noexcept;

    bool isNoteHeld() const noexcept { return heldAtStart; }
    void reset() noexcept { heldAtStart = false; }

private:
    // The note's state after the block's events up to and including `sample`.
    bool noteHeldAt (int sample) const noexcept;

    const juce::MidiBuffer* events = nullptr;
    bool latchedNow = false;
    bool heldAtStart = false;
};
