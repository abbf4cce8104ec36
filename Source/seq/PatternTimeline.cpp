#include "PatternTimeline.h"

#include "seq/StepHits.h"

namespace PatternTimeline
{
    double Hit::quarters() const noexcept
    {
        return static_cast<double> (sixteenth) * StepHits::quartersPerSixteenth + offset;
    }

    std::vector<Hit> hits (const PatternBank& bank, int pattern, int repeats, double swing, bool fillOn)
    {
        std::vector<Hit> timeline;
        const auto sixteenths = static_cast<std::int64_t> (repeats) * bank.length (pattern);
        for (int voice = 0; voice < Drum::numVoices; ++voice)
            for (std::int64_t sixteenth = 0; sixteenth < sixteenths; ++sixteenth)
                StepHits::forRow (bank, pattern, voice, sixteenth, swing, [&] (const StepHit& hit)
                {
                    const Hit timed { sixteenth, hit.offset, voice, hit.velocity };
                    if (timed.quarters() >= 0.0 && hit.condition.allowsFill (fillOn))
                        timeline.push_back (timed);
                });
        return timeline;
    }
}
