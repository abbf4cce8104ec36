#pragma once

#include "seq/PatternSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

// A pattern as a standard MIDI file, for a DAW to play through either plug-in:
// type 0, 480 ticks to the quarter note, the tempo as a meta event, every
// step's voices as General MIDI drum keys on channel 10, each note ended a
// 32nd later, every second 16th late by the swing (rounded to the tick).
namespace PatternMidiFile
{
    inline constexpr int ticksPerQuarterNote = 480;
    inline constexpr int ticksPerStep = ticksPerQuarterNote / 4;
    inline constexpr int noteTicks = ticksPerQuarterNote / 8;
    inline constexpr int maximumRepeats = 1000;

    // The tick at which step `index` of the pattern's repeat `repeat` starts.
    int stepTick (const PatternSet& set, int pattern, int repeat, int index) noexcept;

    juce::MidiMessageSequence sequence (const PatternSet& set, int pattern, int repeats);

    // Writes the pattern `repeats` times (1 to maximumRepeats) through a
    // temporary file; false when it could not be written.
    bool write (const PatternSet& set, int pattern, int repeats, const juce::File& file);
}
