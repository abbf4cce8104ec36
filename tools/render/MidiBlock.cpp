#include "MidiBlock.h"

void MidiBlock::clear() noexcept
{
    buffer.clear();
    lastPosition = 0;
}

// The framework measures and writes the event into an empty buffer, which
// takes no search; a buffer's data is its events one after the other, so the
// event's bytes then go on the end of the block's.
void MidiBlock::add (const juce::MidiMessage& message, int samplePosition)
{
    jassert (samplePosition >= lastPosition);
    lastPosition = samplePosition;

    single.clear();
    single.addEvent (message, samplePosition);
    buffer.data.addArray (single.data);
}
