/*
 * Answers whether fill is on at a sample by replaying the block's events over the note state
 * carried in from the block before.
 */
#include "FillSwitch.h"

#include <limits>

void FillSwitch::beginBlock (const juce::MidiBuffer& input, bool latched) noexcept
{
    // Only the address is kept, so the buffer must stay alive and unchanged until endBlock.
    events = &input;
    latchedNow = latched;
}

bool FillSwitch::isOnAt (int sample) const noexcept
{
    return latchedNow || noteHeldAt (sample);
}

void FillSwitch::endBlock() noexcept
{
    // The largest int takes in every event; this must run before the pointer is cleared.
    heldAtStart = noteHeldAt (std::numeric_limits<int>::max());
    events = nullptr;
}

// Read from the bytes: a MidiMessage of a long system exclusive allocates.
bool FillSwitch::noteHeldAt (int sample) const noexcept
{
    bool held = heldAtStart;
    if (events == nullptr)
        return held;

    for (const auto event : *events)
    {
        if (event.samplePosition > sample)
            break;
        if (event.numBytes < 3 || event.data[1] != fillNote)
            continue;

        const int status = event.data[0] & 0xf0;
        if (status == 0x90)
            held = event.data[2] != 0;
        else if (status == 0x80)
            held = false;
    }
    return held;
}
