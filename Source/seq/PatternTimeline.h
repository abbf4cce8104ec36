#pragma once

#include "seq/PatternBank.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// A pattern played a number of times from its start, or the song played once,
// as a file or a render holds it: the 16ths whose place lies within the
// repeats or the song (each with all its hits, even where a nudge, the swing
// or a ratchet moves one past the end), every row and voice playing, fill on
// or off throughout. Hits before the start do not play. Message thread: it
// allocates.
namespace PatternTimeline
{
    struct Hit
    {
        std::int64_t sixteenth = 0;     // counted from the start
        double offset = 0.0;            // quarter notes after the 16th's place
        int voice = 0;
        int velocity = 0;

        double quarters() const noexcept;
    };

    // Voice by voice, each voice's in 16th order.
    std::vector<Hit> hits (const PatternBank& bank, int pattern, int repeats, double swing, bool fillOn);
    std::vector<Hit> songHits (const PatternBank& bank, double swing, bool fillOn);

    // Into the order they play: by their position in the caller's unit
    // (samples, ticks), and on one position in voice order, then 16th order.
    template <typename Position>
    void sortBy (std::vector<Hit>& timeline, Position&& position)
    {
        std::stable_sort (timeline.begin(), timeline.end(), [&] (const Hit& a, const Hit& b) { return position (a) < position (b); });
    }
}
