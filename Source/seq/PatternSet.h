#pragma once

#include "seq/PatternBank.h"

#include <array>

// Everything a pattern file holds, as plain values: the eight patterns, the
// tempo, the swing and the song that chains the patterns (none: empty). The message thread reads it from a PatternBank and a
// StepSequencer (a snapshot) or hands it to them whole (a file loaded).
struct PatternSet
{
    struct Pattern
    {
        int length = PatternBank::defaultLength;
        int seed = 0;
        std::array<int, Drum::numVoices> rowLengths {};     // PatternBank::followsPattern or 1 to 64
        std::array<std::array<Step, PatternBank::maxLength>, Drum::numVoices> steps {};

        bool operator== (const Pattern& other) const noexcept;
    };

    double tempo = 120.0;   // beats per minute
    double swing = 0.5;     // the share of two 16ths the first one takes, 0.5 to 0.75
    std::array<Pattern, PatternBank::numPatterns> patterns {};
    Song::Entries song;
    bool songLoop = true;

    static PatternSet of (const PatternBank& bank, double tempo, double swing);
    void copyTo (PatternBank& bank) const noexcept;

    bool operator== (const PatternSet& other) const noexcept;
};
