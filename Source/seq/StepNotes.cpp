/*
 * Builds a hit's note-on; the voice must be a valid index into the key table.
 */
#include "StepNotes.h"

#include "dsp/Drum.h"

juce::MidiMessage StepNotes::noteOn (int voice, int velocity) noexcept
{
    return juce::MidiMessage::noteOn (midiChannel, Drum::generalMidiKey[voice], static_cast<juce::uint8> (velocity));
}
