/*
 * Rolls a step's chance from its seed and position alone, keeping no state, so a replay repeats
 * the same outcome.
 */
#include "StepHits.h"

namespace StepHits
{
    std::uint64_t chanceRoll (int seed, int pattern, int voice, int index, std::int64_t cycle) noexcept
    {
        const auto u = [] (auto value) { return static_cast<std::uint64_t> (value); };
        // Places stay distinct while pattern and voice are below 8 and index is below 64.
        const std::uint64_t place = ((u (seed) * 8 + u (pattern)) * 8 + u (voice)) * 64 + u (index);
        std::uint64_t z = (place << 24) + (u (cycle) & 0xffffffu);
        z += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    bool chanceLets (int chance, int seed, int pattern, int voice, int index, std::int64_t cycle) noexcept
    {
        // The remainder is 0 to 99, so a chance of 30 passes on 0 to 29.
        return chance >= Step::maximumChance || chanceRoll (seed, pattern, voice, index, cycle) % 100 < static_cast<std::uint64_t> (chance);
    }
}
