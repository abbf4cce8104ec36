#pragma once

#include "seq/PatternSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

// A pattern as a standard MIDI file, for a DAW to play through either plug-in:
// type 0, 480 ticks to the quarter note, the tempo as a meta event, the hits
// of its repeats from the start with fill off (chance and conditions decided
// as the sequencer decides them), each at the nearest tick, as General MIDI
// drum keys on channel 10 at the step's velocity, each note ended a 32nd later.
// Or the patterns' song, played once from its start.
namespace PatternMidiFile
{
    inline constexpr int ticksPerQuarterNote = 480;
    inline constexpr int ticksPerStep = ticksPerQuarterNote / 4;
    inline constexpr int noteTicks = ticksPerQuarterNote / 8;
    inline constexpr int maximumRepeats = 1000;

    juce::MidiMessageSequence sequence (const PatternSet& set, int pattern, int repeats);

    // Writes the pattern `repeats` times (1 to maximumRepeats) through a
    // temporary file; false when it could not be written.
    bool write (const PatternSet& set, int pattern, int repeats, const juce::File& file);

    // The song once; false also when the set has no song.
    juce::MidiMessageSequence songSequence (const PatternSet& set);
    bool writeSong (const PatternSet& set, const juce::File& file);
}
