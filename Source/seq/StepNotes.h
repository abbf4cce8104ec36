#pragma once

#include "seq/PatternBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// A step as the engine hears it: a note-on on General MIDI's drum channel for
// every voice whose step is on, at the step's velocity, in voice order.
namespace StepNotes
{
    inline constexpr int midiChannel = 10;

    // The note-on that plays the voice for this step, none while it is off.
    std::optional<juce::MidiMessage> noteOn (int voice, PatternBank::Step step) noexcept;

    // `notes` must have room for them, so that adding allocates nothing.
    void add (const PatternBank& bank, int pattern, int index, int sampleOffset, juce::MidiBuffer& notes) noexcept;
}
