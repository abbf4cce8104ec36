#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// MIDI to render: the events of every track, merged and time-stamped in
// seconds, and the length of the music they belong to.
struct MidiSource
{
    juce::MidiMessageSequence events;
    double lengthSeconds = 0.0;
};

// Four bars at 120 BPM that play every voice.
MidiSource demoGroove();

// Reads a standard MIDI file of type 0 or 1; throws RenderError if it cannot.
MidiSource loadMidiFile (const juce::File& file);

// The same for a MIDI file's bytes; `name` names the file in the error.
MidiSource readMidiFile (juce::InputStream& stream, const juce::String& name);
