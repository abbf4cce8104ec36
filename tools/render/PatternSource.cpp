#include "PatternSource.h"

#include "RenderOptions.h"
#include "state/PatternFile.h"
#include "seq/PatternTimeline.h"
#include "seq/StepHits.h"
#include "seq/StepNotes.h"

#include <cmath>

MidiSource patternSource (const PatternSet& set, int pattern, int repeats, bool fillOn, double sampleRate)
{
    PatternBank bank;
    set.copyTo (bank);

    // Placed as the sequencer places them: the 16th's sample on the grid plus
    // the hit's offset, rounded once.
    const double stepSamples = sampleRate * 60.0 / (4.0 * set.tempo);
    const auto sampleOf = [stepSamples] (const PatternTimeline::Hit& hit)
    {
        return std::llround (static_cast<double> (hit.sixteenth) * stepSamples + hit.offset * (stepSamples / StepHits::quartersPerSixteenth));
    };

    auto hits = PatternTimeline::hits (bank, pattern, repeats, set.swing, fillOn);
    PatternTimeline::sortBy (hits, sampleOf);

    MidiSource source;
    const auto nominalEnd = std::llround (static_cast<double> (repeats) * bank.length (pattern) * stepSamples);
    source.lengthSeconds = static_cast<double> (hits.empty() ? nominalEnd : std::max (nominalEnd, sampleOf (hits.back()))) / sampleRate;
    for (const auto& hit : hits)
    {
        auto message = StepNotes::noteOn (hit.voice, hit.velocity);
        message.setTimeStamp (static_cast<double> (sampleOf (hit)) / sampleRate);
        source.events.addEvent (message);
    }
    return source;
}

PatternSet loadPatternFile (const juce::File& file)
{
    auto result = PatternFile::read (file);
    if (! result.set.has_value())
        throw RenderError (file.getFileName() + ": " + result.error);
    return *result.set;
}

std::optional<PatternChoice> choosePatterns (const RenderOptions& options, const std::optional<Kit>& kit)
{
    if (options.patternFile != juce::File())
        return PatternChoice { loadPatternFile (options.patternFile), options.pattern.value_or (0) };

    if (kit.has_value() && kit->patterns.has_value() && options.input == juce::File())
        return PatternChoice { *kit->patterns, options.pattern.value_or (kit->pattern) };

    if (options.choosesPattern())
        throw RenderError (options.kit.getFileName() + ": the kit has no patterns for --pattern, --repeats, --fill and --export-midi");
    return std::nullopt;
}
