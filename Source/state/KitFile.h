#pragma once

#include "state/Kit.h"
#include "state/PatternFile.h"

#include <juce_core/juce_core.h>

// Kit files (.zabrokit): a kit as a small JSON document, UTF-8:
//
//   {
//     "format": "OSK ZABRO kit",
//     "version": 1,
//     "name": "Dusty Boom",
//     "parameters": {              every parameter, by its ID, in plain
//       "kick_level": 0.8,          units: levels, tunes, decays and the
//       ...                         drive 0 to 1, the volume in dB (-60 to 6)
//       "volume": -6
//     },
//     "patterns": { ... },         optional: a pattern file's whole document,
//                                   of either version
//     "pattern": 0                 optional, with the patterns: the one
//   }                               selected, 0 to 7 (A to H)
//
// A file is read whole or refused with one line that says what is wrong:
// a parameter missing or unknown, a value out of its range or not a number,
// an unknown entry, patterns that a pattern file would refuse, a name that
// is empty or longer than a kit's, nesting or size beyond a kit's, or a
// newer version. No value is clamped.
namespace KitFile
{
    inline constexpr const char* extension = ".zabrokit";
    inline constexpr const char* formatName = "OSK ZABRO kit";
    inline constexpr int version = 1;
    // A pattern file's room, and more for the parameters.
    inline constexpr juce::int64 maximumBytes = PatternFile::maximumBytes + 16 * 1024;
    inline constexpr int maximumNameLength = 64;

    struct ReadResult
    {
        std::optional<Kit> kit;
        juce::String error;         // empty when the kit was read
    };

    juce::String toText (const Kit& kit);
    ReadResult fromText (const juce::String& text);

    // Writes through a temporary file, so an existing kit is replaced whole
    // or left as it was; false when the file could not be written.
    bool write (const Kit& kit, const juce::File& file);
    ReadResult read (const juce::File& file);
}
