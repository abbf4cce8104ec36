#pragma once

#include "seq/PatternSet.h"

#include <juce_core/juce_core.h>

#include <optional>

// Pattern files (.zabropat): the eight patterns with tempo and swing, and the
// song that chains them, as a small JSON document, UTF-8:
//
//   {
//     "format": "OSK ZABRO patterns",
//     "version": 2,                  1 or 2
//     "tempo": 120,                  beats per minute, 30 to 300
//     "swing": 50,                   per cent, 50 to 75
//     "patterns": [                  exactly eight, A to H in order
//       { "length": 16,              steps played, 1 to 16 (version 2: 1 to 64)
//         "seed": 0,                 version 2, optional: the chance's seed, 0 to 65535
//         "kick":  "x...x...x...x...",
//         "snare": { "steps": "....X.......X...", "nudge": [...] },
//         "clap": ..., "chat": ..., "ohat": ..., "tom": ..., "rim": ... },
//       ...
//     ],
//     "song": [                      version 2, optional: 1 to 64 entries, played in order
//       {"pattern": "A", "repeats": 4},   a pattern, "A" to "H", played 1 to 16 times
//       ... ],
//     "songLoop": true               with the song alone: whether it starts again
//                                    after its last entry (absent: true)
//   }
//
// Each voice has a row (PatternFileRow has its forms): in version 1 a text of
// 16 steps, '.' off, 'x' on, 'X' accent (steps past the length are kept); in
// version 2 also up to 64 steps, a length of the row's own and per step its
// velocity, chance, condition, ratchet and nudge. PatternFileSong reads and
// writes the song. A set that needs nothing of version 2 (neither a song nor
// more than version 1's rows) is written as version 1, so that readers of
// version 1 read it.
//
// A file is read whole or refused: anything missing, of the wrong type, out
// of its range, deeper or larger than a pattern file can be, or of a newer
// version, is refused with one line that says what is wrong; no value is
// clamped. Whole numbers must be whole: a fraction, a text or any other
// value in their place is refused.
namespace PatternFile
{
    inline constexpr const char* extension = ".zabropat";
    inline constexpr const char* formatName = "OSK ZABRO patterns";
    inline constexpr int version = 2;                       // the newest read and written
    // Room for the densest set written (every list on every row of 64 steps
    // and a song of 64 entries, about 110 KB) and for the same laid out more
    // loosely.
    inline constexpr juce::int64 maximumBytes = 256 * 1024;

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
