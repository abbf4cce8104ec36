#pragma once

#include "seq/PatternBank.h"
#include "seq/PatternRun.h"
#include "seq/Swing.h"

#include <cstdint>
#include <utility>

// Where and whether a row's step plays, by position alone: the same 16th of
// the song plays the same hits however it is reached (from the start, after
// a relocation, in an export).
//
// For a row of length L, 16th n (counted from the song's start, n >= 0) is its
// step K = m mod L in its cycle c = m div L, where m counts the 16ths from the
// start of the pattern's run (PatternRun). The step plays when it is on, its
// condition allows cycle c, and its chance lets it in the run's chance cycle
// C; then each of its r ratchet hits j lies at
//
//     n / 4  +  (K odd ? (swing - 0.5) / 2 : 0)  +  nudge / 96  +  j / (4 r)
//
// quarter notes from the song's start, at the step's velocity. FILL and !FILL
// are left to the caller, who knows whether fill is on at a hit's sample.
struct StepHit
{
    int voice = 0;
    int index = 0;          // the step K in its row
    int velocity = 0;
    double offset = 0.0;    // quarter notes after the 16th's place on the grid
    StepCondition condition {};
};

namespace StepHits
{
    inline constexpr double quartersPerSixteenth = 0.25;
    inline constexpr double quartersPerNudge = quartersPerSixteenth / Step::nudgesPerSixteenth;

    // The earliest a hit can lie before its 16th's place: a whole nudge.
    inline constexpr double earliestOffset = -Step::maximumNudge * quartersPerNudge;

    // The dice of the chance rule: SplitMix64's finaliser of the step's
    // pattern seed S, pattern P, voice V, step K and cycle C,
    //   x = ((((S * 8 + P) * 8 + V) * 64 + K) << 24) + (C mod 2^24),
    // in unsigned 64-bit arithmetic. The step plays when z mod 100 < chance.
    std::uint64_t chanceRoll (int seed, int pattern, int voice, int index, std::int64_t cycle) noexcept;
    bool chanceLets (int chance, int seed, int pattern, int voice, int index, std::int64_t cycle) noexcept;

    // Calls play (const StepHit&) for each hit of step `index` of the voice's
    // row of the pattern in the row's cycle `cycle` (its chance rolled in
    // `chanceCycle`), in the order of its ratchet hits: those from the first
    // to the last of the pair `hitsThatMatter (offset of hit 0, ratchet)` gives.
    template <typename HitsThatMatter, typename Play>
    void forStep (const PatternBank& bank, int pattern, int voice, int index, std::int64_t cycle, std::int64_t chanceCycle, double swing,
                  HitsThatMatter&& hitsThatMatter, Play&& play) noexcept
    {
        const auto step = bank.step (pattern, voice, index);
        if (! step.isOn() || ! step.condition.allowsCycle (cycle))
            return;

        const double place = Swing::delay (index, swing, quartersPerSixteenth) + step.nudge * quartersPerNudge;
        const auto [first, last] = hitsThatMatter (place, step.ratchet);
        if (first > last || (step.chance < Step::maximumChance && ! chanceLets (step.chance, bank.seed (pattern), pattern, voice, index, chanceCycle)))
            return;

        for (int hit = first; hit <= last; ++hit)
            play (StepHit { voice, index, step.velocity, place + hit * quartersPerSixteenth / step.ratchet, step.condition });
    }

    // Every hit of the row's step in 16th `sixteenth` of the song, which lies
    // in the run (at or after its origin).
    template <typename Play>
    void forRow (const PatternBank& bank, const PatternRun& run, int voice, std::int64_t sixteenth, double swing, Play&& play) noexcept
    {
        const int length = bank.playedLength (run.pattern, voice);
        const auto counted = sixteenth - run.origin;
        const auto cycle = counted / length;
        forStep (bank, run.pattern, voice, static_cast<int> (counted % length), cycle, run.chanceBase + cycle, swing,
                 [] (double, int ratchet) { return std::pair { 0, ratchet - 1 }; }, play);
    }
}
