#pragma once

#include "seq/PatternSet.h"

#include <juce_core/juce_core.h>

// The song of a pattern file, version 2 alone, two entries of the document
// beside the patterns:
//
//   "song": [                          optional: 1 to 64 entries, played in order
//     {"pattern": "A", "repeats": 4},  a pattern, "A" to "H", played 1 to 16 times
//     ...
//   ],
//   "songLoop": true                   with the song alone: whether it starts
//                                      again after its last entry; absent: true
//
// Each entry is written on a line of its own. A set without a song writes
// neither, so that its file is what it was before songs; a file of version 1
// that has either is refused.
namespace PatternFileSong
{
    // Adds the set's song to the document, when it has one.
    void write (const PatternSet& set, juce::DynamicObject& document);

    // Reads the document's song, if any, into the set. Empty when it was
    // read, else the reason, on one line.
    juce::String read (const juce::DynamicObject& document, int fileVersion, PatternSet& set);
}
