#pragma once

#include "seq/PatternBank.h"
#include "seq/PatternRun.h"

#include <cstdint>
#include <optional>

// Where a song's 16ths lie. Entry e starts at the 16th S(e), the sum over
// the entries before it of (pattern length x repeats), from the song's start;
// its rows count their cycles from there, and it rolls its chance in the
// cycles e x 65536 + c. After the last entry the song starts again when it
// loops, and plays nothing more when it does not.
//
// The lengths are read as they are now, so a pattern's length changed while
// the song plays moves the entries after it.
namespace SongPlacement
{
    // The song's length in 16ths: 0 for an empty song.
    std::int64_t length (const PatternBank& bank) noexcept;

    // The entry that plays 16th `sixteenth` (counted from the song's start);
    // none before the start, in an empty song, or past the end of a song that
    // does not loop.
    std::optional<PatternRun> runAt (const PatternBank& bank, std::int64_t sixteenth) noexcept;

    // The repeat of the entry that 16th `sixteenth` of the run lies in.
    int repeatOf (const PatternBank& bank, const PatternRun& run, std::int64_t sixteenth) noexcept;
}
