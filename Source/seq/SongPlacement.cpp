/*
 * Finds a 16th's entry by adding up entry lengths from the song's start on each call; nothing is
 * cached, so an edit to the bank counts at once.
 */
#include "SongPlacement.h"

namespace
{
    std::int64_t entryLength (const PatternBank& bank, Song::Entry entry) noexcept
    {
        return static_cast<std::int64_t> (bank.length (entry.pattern)) * entry.repeats;
    }
}

namespace SongPlacement
{
    std::int64_t length (const PatternBank& bank) noexcept
    {
        const auto& song = bank.song();
        std::int64_t total = 0;
        for (int index = 0; index < song.size(); ++index)
            total += entryLength (bank, song.entry (index));
        return total;
    }

    std::optional<PatternRun> runAt (const PatternBank& bank, std::int64_t sixteenth) noexcept
    {
        const auto& song = bank.song();
        const auto total = length (bank);
        if (sixteenth < 0 || total == 0 || (sixteenth >= total && ! song.loops()))
            return std::nullopt;

        // The start of the pass this 16th lies in: with a total of 48, 16th 100 gives 96. Origins
        // restart with each pass, and the chance rolls repeat with them.
        auto start = sixteenth - sixteenth % total;
        for (int index = 0; index < song.size(); ++index)
        {
            const auto entry = song.entry (index);
            const auto entryEnd = start + entryLength (bank, entry);
            // The last entry takes whatever is left, in case an edit shortened the song after the
            // total was read.
            if (sixteenth < entryEnd || index == song.size() - 1)
                return PatternRun { entry.pattern, start, index * PatternRun::chanceCyclesPerEntry, index };
            start = entryEnd;
        }
        return std::nullopt;
    }

    int repeatOf (const PatternBank& bank, const PatternRun& run, std::int64_t sixteenth) noexcept
    {
        // Counted from 0: with origin 32 and length 16, 16th 50 gives 18 / 16 = 1.
        return static_cast<int> ((sixteenth - run.origin) / bank.length (run.pattern));
    }
}
