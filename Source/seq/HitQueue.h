#pragma once

#include "seq/StepCondition.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The hits a sequencer has placed ahead of time and not yet played, in the
// order they play: by sample, then voice, then 16th. A mark (voice `mark`)
// stands for a 16th reaching its place on the grid, so that the panel can
// show it, and comes before the hits on its sample.
//
// Fixed room, so that the audio thread adds and takes hits without allocating.
class HitQueue
{
public:
    static constexpr int mark = -1;
    static constexpr int capacity = 512;

    struct Hit
    {
        std::int64_t time = 0;      // in samples
        int voice = mark;
        int velocity = 0;
        std::int64_t sixteenth = 0;
        int pattern = 0;
        int index = 0;              // the step in its row, or in the pattern for a mark
        StepCondition condition {};
        int entry = -1, repeat = -1;    // a mark's place in a song, or -1
    };

    // False, and the hit dropped, when the queue is full.
    bool add (const Hit& hit) noexcept;

    // Takes the hits before `end` in order, calling play (const Hit&) for each.
    template <typename Play>
    void takeBefore (std::int64_t end, Play&& play) noexcept
    {
        int taken = 0;
        while (taken < count && hits[static_cast<std::size_t> (taken)].time < end)
            play (hits[static_cast<std::size_t> (taken++)]);
        remove (taken);
    }

    void clear() noexcept { count = 0; }
    bool isEmpty() const noexcept { return count == 0; }

private:
    static bool playsBefore (const Hit& a, const Hit& b) noexcept;
    void remove (int first) noexcept;

    std::array<Hit, capacity> hits {};
    int count = 0;
};
