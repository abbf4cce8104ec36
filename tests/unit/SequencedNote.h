#pragma once

#include <cstdint>
#include <ostream>

// A note-on a sequencer played: its sample since the start, key and velocity.
struct SequencedNote
{
    std::int64_t sample;
    int key;
    int velocity;

    bool operator== (const SequencedNote& other) const { return sample == other.sample && key == other.key && velocity == other.velocity; }
};

// As gtest shows one: "sample:key@velocity".
inline void PrintTo (const SequencedNote& note, std::ostream* out)
{
    *out << note.sample << ":" << note.key << "@" << note.velocity;
}
