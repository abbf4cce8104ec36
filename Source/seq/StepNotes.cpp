#include "StepNotes.h"

std::optional<juce::MidiMessage> StepNotes::noteOn (int voice, PatternBank::Step step) noexcept
{
    if (! step.isOn())
        return std::nullopt;
    return juce::MidiMessage::noteOn (midiChannel, Drum::generalMidiKey[voice], static_cast<juce::uint8> (step.velocity));
}

void StepNotes::add (const PatternBank& bank, int pattern, int index, int sampleOffset, juce::MidiBuffer& notes) noexcept
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        if (const auto note = noteOn (voice, bank.step (pattern, voice, index)))
            notes.addEvent (*note, sampleOffset);
}
