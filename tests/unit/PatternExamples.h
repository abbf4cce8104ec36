#pragma once

#include "seq/PatternSet.h"

// Pattern sets that need version 2 of the pattern file.
namespace PatternExamples
{
    inline Step stepWith (int velocity, int chance, StepCondition condition, int ratchet, int nudge)
    {
        return { velocity, chance, condition, ratchet, nudge };
    }

    // Every property of a step, row and pattern, each range's ends among its
    // values: velocities, chances, every kind of condition, ratchets, nudges
    // both ways, an off step that keeps the rest, steps kept past a row's
    // length, rows of their own lengths from 1 to 64, patterns of 1 to 64
    // steps and seeds; and a song that ends (LOOP off), of the first and last
    // patterns, an entry played once and one played 16 times among it.
    inline PatternSet everyFeature()
    {
        PatternSet set;
        set.tempo = 101.5;
        set.swing = 0.58;

        auto& a = set.patterns[0];
        a.seed = PatternBank::maximumSeed;
        auto& kick = a.steps[Drum::kick];
        kick[0] = Step::withVelocity (1);
        kick[4] = Step::withVelocity (64);
        kick[8] = Step::accent();
        kick[12] = Step::on();
        auto& snare = a.steps[Drum::snare];
        snare[4] = stepWith (100, 100, {}, 1, Step::maximumNudge);
        snare[12] = stepWith (127, 100, {}, 1, -Step::maximumNudge);
        snare[15] = stepWith (90, Step::minimumChance, {}, 1, 0);
        auto& clap = a.steps[Drum::clap];
        clap[0] = stepWith (100, 100, StepCondition::cycle (1, 2), 1, 0);
        clap[4] = stepWith (100, 100, StepCondition::cycle (8, 8), 1, 0);
        clap[8] = stepWith (100, 100, StepCondition::fill(), 1, 0);
        clap[12] = stepWith (100, 100, StepCondition::withoutFill(), 1, 0);
        for (int ratchet = 1; ratchet <= Step::maximumRatchet; ++ratchet)
            a.steps[Drum::closedHat][static_cast<size_t> (2 * ratchet)] = stepWith (100, 100, {}, ratchet, 0);
        a.rowLengths[Drum::openHat] = 5;
        a.steps[Drum::openHat][0] = Step::on();
        a.steps[Drum::openHat][3] = stepWith (0, 40, StepCondition::cycle (3, 4), 2, -3);
        a.steps[Drum::openHat][9] = Step::on();
        a.rowLengths[Drum::tom] = PatternBank::maxLength;
        a.steps[Drum::tom][PatternBank::maxLength - 1] = stepWith (127, 100, StepCondition::fill(), 1, 0);
        a.rowLengths[Drum::rim] = 1;
        a.steps[Drum::rim][0] = Step::on();

        auto& b = set.patterns[1];
        b.length = PatternBank::maxLength;
        b.steps[Drum::kick][PatternBank::maxLength - 1] = Step::on();

        set.patterns[2].length = 1;

        auto& h = set.patterns[7];
        h.length = 37;
        h.seed = 12345;
        h.steps[Drum::closedHat][36] = Step::withVelocity (126);

        set.song = { { 0, 4 }, { 7, 1 }, { 1, Song::maximumRepeats }, { 0, 2 } };
        set.songLoop = false;
        return set;
    }

    // The largest set a file is written for: 64 steps on every row of every
    // pattern, each with every list at its widest values, and the longest
    // song, each entry with two digits of repeats.
    inline PatternSet densest()
    {
        PatternSet set;
        for (auto& pattern : set.patterns)
        {
            pattern.length = PatternBank::maxLength;
            pattern.seed = PatternBank::maximumSeed;
            pattern.rowLengths.fill (PatternBank::maxLength);
            for (auto& row : pattern.steps)
                for (size_t index = 0; index < row.size(); ++index)
                    row[index] = stepWith (126, index == 0 ? 99 : 100, StepCondition::withoutFill(), Step::maximumRatchet, -Step::maximumNudge);
        }
        set.song.assign (Song::maximumEntries, { PatternBank::numPatterns - 1, Song::maximumRepeats });
        set.songLoop = false;
        return set;
    }
}
