#include "PatternSource.h"

#include "RenderOptions.h"
#include "state/PatternFile.h"
#include "seq/StepSequencer.h"

#include <cmath>

MidiSource patternSource (const PatternSet& set, int pattern, int repeats, double sampleRate)
{
    PatternBank bank;
    set.copyTo (bank);

    StepSequencer sequencer (bank);
    sequencer.prepare (sampleRate);
    sequencer.setTempo (set.tempo);
    sequencer.setSwing (set.swing);
    sequencer.selectPattern (pattern);
    sequencer.setPlaying (true);

    // Up to the sample where the step after the last repeat would sound,
    // computed as the sequencer computes it.
    const int numSteps = repeats * set.patterns[static_cast<size_t> (pattern)].length;
    const auto totalSamples = std::llround (numSteps * (sampleRate * 60.0 / (4.0 * set.tempo)));

    MidiSource source;
    source.lengthSeconds = static_cast<double> (totalSamples) / sampleRate;
    constexpr int blockSize = 4096;
    juce::MidiBuffer notes;
    notes.ensureSize (blockSize);
    for (juce::int64 start = 0; start < totalSamples; start += blockSize)
    {
        const int count = static_cast<int> (std::min<juce::int64> (blockSize, totalSamples - start));
        notes.clear();
        sequencer.process ({}, notes, count);
        for (const auto event : notes)
        {
            auto message = event.getMessage();
            message.setTimeStamp (static_cast<double> (start + event.samplePosition) / sampleRate);
            source.events.addEvent (message);
        }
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
        throw RenderError (options.kit.getFileName() + ": the kit has no patterns for --pattern, --repeats and --export-midi");
    return std::nullopt;
}
