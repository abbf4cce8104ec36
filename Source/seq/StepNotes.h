#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A hit as the engine hears it: a note-on on General MIDI's drum channel, at
// the voice's key.
namespace StepNotes
{
    inline constexpr int midiChannel = 10;

    juce::MidiMessage noteOn (int voice, int velocity) noexcept;
}
