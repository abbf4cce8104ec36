#pragma once

#include "seq/PatternSet.h"

#include <juce_core/juce_core.h>

// One voice's row of a pattern: how a pattern file holds it. In version 1 a
// row is a text of 16 steps, one character a step: '.' off, 'x' on (velocity
// 100), 'X' accent (127). Version 2 takes such a text of 1 to 64 steps, or an
// object that adds the row's own length and what the steps hold beyond their
// characters:
//
//   { "steps": "x..X.x",                   1 to 64 steps, as in a text row
//     "length": 12,                        the steps the row plays, 1 to 64;
//                                          absent: the pattern's length
//     "velocity": [0, 0, 0, 0, 0, 64],     0: as the character says, else 1 to 127
//     "chance": [100, ...],                per cent, 1 to 100
//     "condition": ["", "3:4", ...],       "", "A:B" (2 <= B <= 8, 1 <= A <= B),
//                                          "FILL" or "!FILL"
//     "ratchet": [1, ...],                 hits within the 16th, 1 to 4
//     "nudge": [0, ...] }                  24ths of a 16th, -12 to 12
//
// Each list is optional and as long as "steps"; the steps past "steps" are
// off. An off step stays off whatever the lists hold (its velocity is
// ignored), and keeps the rest for when it is switched on again; every value
// must still lie in its range.
namespace PatternFileRow
{
    using Steps = std::array<Step, PatternBank::maxLength>;

    inline constexpr int version1Steps = PatternBank::defaultLength;

    // Whether version 1 holds the row: plain steps in its first 16, none
    // after them, and the pattern's length.
    bool fitsVersion1 (const Steps& steps, int rowLength);

    // Version 1's text of the first 16 steps.
    juce::var toVersion1 (const Steps& steps);

    // Version 2's text where the row needs no more, else the object with what
    // it needs: the steps as far as the row plays or any step holds
    // something, the row's own length if it has one, and only the lists in
    // which a step differs from the default.
    juce::var toVersion2 (const Steps& steps, int rowLength, int patternLength);

    // Reads the row `name` of a pattern file of the given version into steps
    // and rowLength (PatternBank::followsPattern when it has none). Empty when
    // it was read, else the reason, on one line, beginning with the name.
    juce::String read (const juce::var& row, int fileVersion, const juce::String& name, Steps& steps, int& rowLength);
}
