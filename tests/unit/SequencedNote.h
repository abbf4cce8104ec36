#pragma once

#include <cstdint>

// A note-on a sequencer played: its sample since the start, key and velocity.
struct SequencedNote
{
    std::int64_t sample;
    int key;
    int velocity;

    bool operator== (const SequencedNote& other) const { return sample == other.sample && key == other.key && velocity == other.velocity; }
};
