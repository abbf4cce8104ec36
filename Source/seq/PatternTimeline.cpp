/*
 * Lists the hits of a pattern or a song by walking its 16ths once per voice through
 * StepHits::forRow, which playback uses too, so both place hits by one rule. The two entry points
 * differ only in how many 16ths they cover and how a 16th finds its run. PatternTimeline::sortBy
 * then puts the list in playing order.
 */
#include "PatternTimeline.h"

#include "seq/SongPlacement.h"
#include "seq/StepHits.h"

namespace
{
    // The hits of the 16ths from 0 to `sixteenths`, each in the run `runOf` gives it.
    template <typename RunOf>
    std::vector<PatternTimeline::Hit> hitsOf (const PatternBank& bank, std::int64_t sixteenths, RunOf&& runOf, double swing, bool fillOn)
    {
        std::vector<PatternTimeline::Hit> timeline;
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            for (std::int64_t sixteenth = 0; sixteenth < sixteenths; ++sixteenth)
                StepHits::forRow (bank, runOf (sixteenth), voice, sixteenth, swing, [&] (const StepHit& hit)
                {
                    const PatternTimeline::Hit timed { sixteenth, hit.offset, voice, hit.velocity };
                    // 16th 0 nudged by -12 lies at -0.125 quarters and is dropped; 16th 1 nudged
                    // as far stays, at 0.125 or later.
                    if (timed.quarters() >= 0.0 && hit.condition.allowsFill (fillOn))
                        timeline.push_back (timed);
                });
        return timeline;
    }
}

namespace PatternTimeline
{
    double Hit::quarters() const noexcept
    {
        return static_cast<double> (sixteenth) * StepHits::quartersPerSixteenth + offset;
    }

    std::vector<Hit> hits (const PatternBank& bank, int pattern, int repeats, double swing, bool fillOn)
    {
        const auto run = PatternRun::alone (pattern);
        return hitsOf (bank, static_cast<std::int64_t> (repeats) * bank.length (pattern), [run] (std::int64_t) { return run; }, swing, fillOn);
    }

    std::vector<Hit> songHits (const PatternBank& bank, double swing, bool fillOn)
    {
        // The dereference relies on the 16th lying below the song's length, where runAt finds an
        // entry whether or not the song loops.
        return hitsOf (bank, SongPlacement::length (bank), [&bank] (std::int64_t sixteenth) { return *SongPlacement::runAt (bank, sixteenth); },
                       swing, fillOn);
    }
}
