#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The MIDI events of one block, added in time order at a constant cost each.
// juce::MidiBuffer::addEvent walks every event already in the buffer to find
// the new one's place, so a block of n events costs n² steps: a file with tens
// of thousands of notes on one tick took seconds to render.
class MidiBlock
{
public:
    void clear() noexcept;

    // The position must not be before that of any event added since clear().
    void add (const juce::MidiMessage& message, int samplePosition);

    juce::MidiBuffer& events() noexcept { return buffer; }

private:
    juce::MidiBuffer buffer, single;
    int lastPosition = 0;
};
