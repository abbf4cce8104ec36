/*
 * Turns one column of the pattern grid into note-ons that share a sample offset; a voice with
 * velocity 0 adds nothing, and no note-offs follow.
 */
#include "StepNotes.h"

void StepNotes::add (const PatternBank& bank, int pattern, int index, int sampleOffset, juce::MidiBuffer& notes) noexcept
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        const int velocity = PatternBank::velocityOf (bank.step (pattern, voice, index));
        if (velocity > 0)
            notes.addEvent (juce::MidiMessage::noteOn (midiChannel, Drum::generalMidiKey[voice], static_cast<juce::uint8> (velocity)),
                            sampleOffset);
    }
}
