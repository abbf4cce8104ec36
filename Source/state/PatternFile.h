#pragma once

#include "seq/PatternSet.h"

#include <juce_core/juce_core.h>

#include <optional>

// Pattern files (.zabropat): the eight patterns with tempo and swing, as a
// small JSON document, UTF-8:
//
//   {
//     "format": "OSK ZABRO patterns",
//     "version": 1,
//     "tempo": 120,                  beats per minute, 30 to 300
//     "swing": 50,                   per cent, 50 to 75
//     "patterns": [                  exactly eight, A to H in order
//       { "length": 16,              steps played, 1 to 16
//         "kick":  "x...x...x...x...",
//         "snare": "....X.......X...",
//         "clap": ..., "chat": ..., "ohat": ..., "tom": ..., "rim": ... },
//       ...
//     ]
//   }
//
// Each voice's row is 16 characters, one a step: '.' off, 'x' on, 'X' accent
// (steps past the length are kept). A file is read whole or refused: anything
// missing, of the wrong type, out of its range, deeper or larger than a
// pattern file can be, or of a newer version, is refused with one line that
// says what is wrong; no value is clamped.
namespace PatternFile
{
    inline constexpr const char* extension = ".zabropat";
    inline constexpr const char* formatName = "OSK ZABRO patterns";
    inline constexpr int version = 1;
    inline constexpr juce::int64 maximumBytes = 64 * 1024;

    struct ReadResult
    {
        std::optional<PatternSet> set;
        juce::String error;         // empty when the set was read
    };

    // The document as a kit file carries it, in the same form.
    juce::var toJson (const PatternSet& set);
    ReadResult fromJson (const juce::var& document);

    juce::String toText (const PatternSet& set);
    ReadResult fromText (const juce::String& text);

    // Writes through a temporary file, so an existing file is replaced whole
    // or left as it was; false when the file could not be written.
    bool write (const PatternSet& set, const juce::File& file);
    ReadResult read (const juce::File& file);
}
