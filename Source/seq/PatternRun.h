#pragma once

#include <cstdint>

// The pattern that plays a stretch of 16ths and where its rows count from:
// 16th n plays the step (n - origin) mod L of a row of length L, in the row's
// cycle c = (n - origin) div L, and its chance rolls the cycle
// chanceBase + c. A pattern chosen alone counts from the song's start; an
// entry of a song from the entry's own start, with dice of its own.
struct PatternRun
{
    static constexpr std::int64_t chanceCyclesPerEntry = 65536;

    int pattern = 0;
    std::int64_t origin = 0;
    std::int64_t chanceBase = 0;
    int entry = -1;     // the song's entry, or -1 for a pattern chosen alone

    static PatternRun alone (int pattern) noexcept { return { pattern, 0, 0, -1 }; }

    bool operator== (const PatternRun& other) const noexcept
    {
        return pattern == other.pattern && origin == other.origin && chanceBase == other.chanceBase && entry == other.entry;
    }
    bool operator!= (const PatternRun& other) const noexcept { return ! (*this == other); }
};
