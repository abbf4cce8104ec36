/*
 * Turns step patterns into the timed note-ons that a render plays, and decides which patterns
 * those are. choosePatterns settles on a set and a pattern index; patternSource and songSource
 * copy a set into a local bank, take its hits from PatternTimeline and let sourceOf place them on
 * samples. The times are rounded for the sample rate passed in, so a source belongs to a render at
 * that rate.
 */
#include "PatternSource.h"

#include "RenderOptions.h"
#include "state/PatternFile.h"
#include "seq/PatternTimeline.h"
#include "seq/SongPlacement.h"
#include "seq/StepHits.h"
#include "seq/StepNotes.h"

#include <cmath>

namespace
{
    // The hits at the rate, placed as the sequencer places them: the 16th's
    // sample on the grid plus the hit's offset, rounded once. The source
    // lasts the 16ths played, or up to its last hit.
    MidiSource sourceOf (std::vector<PatternTimeline::Hit> hits, std::int64_t sixteenths, double tempo, double sampleRate)
    {
        // At 48000 Hz and 120 BPM a 16th is 6000 samples. At 44100 Hz and 130 BPM it is about
        // 5088.46, so 16th number 3 lands on 15265; rounding the step first would give 15264.
        const double stepSamples = sampleRate * 60.0 / (4.0 * tempo);
        const auto sampleOf = [stepSamples] (const PatternTimeline::Hit& hit)
        {
            return std::llround (static_cast<double> (hit.sixteenth) * stepSamples + hit.offset * (stepSamples / StepHits::quartersPerSixteenth));
        };
        PatternTimeline::sortBy (hits, sampleOf);

        MidiSource source;
        const auto nominalEnd = std::llround (static_cast<double> (sixteenths) * stepSamples);
        // back() is the latest hit only because of the sort above. Sixteen 16ths of 6000 samples
        // end at 96000; a last hit at 96500 moves the end there.
        source.lengthSeconds = static_cast<double> (hits.empty() ? nominalEnd : std::max (nominalEnd, sampleOf (hits.back()))) / sampleRate;
        for (const auto& hit : hits)
        {
            auto message = StepNotes::noteOn (hit.voice, hit.velocity);
            message.setTimeStamp (static_cast<double> (sampleOf (hit)) / sampleRate);
            source.events.addEvent (message);
        }
        return source;
    }
}

MidiSource patternSource (const PatternSet& set, int pattern, int repeats, bool fillOn, double sampleRate)
{
    PatternBank bank;
    set.copyTo (bank);
    return sourceOf (PatternTimeline::hits (bank, pattern, repeats, set.swing, fillOn),
                     static_cast<std::int64_t> (repeats) * bank.length (pattern), set.tempo, sampleRate);
}

MidiSource songSource (const PatternSet& set, bool fillOn, double sampleRate)
{
    PatternBank bank;
    set.copyTo (bank);
    return sourceOf (PatternTimeline::songHits (bank, set.swing, fillOn), SongPlacement::length (bank), set.tempo, sampleRate);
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
    std::optional<PatternChoice> choice;
    // parseOptions refuses pattern options beside a MIDI file, so the last branch means a kit
    // without patterns. A kit beside a MIDI file matches no branch, and its patterns stay unused.
    if (options.patternFile != juce::File())
        choice = PatternChoice { loadPatternFile (options.patternFile), options.pattern.value_or (0) };
    else if (kit.has_value() && kit->patterns.has_value() && options.input == juce::File())
        choice = PatternChoice { *kit->patterns, options.pattern.value_or (kit->pattern) };
    else if (options.choosesPattern())
        throw RenderError (options.kit.getFileName() + ": the kit has no patterns for --pattern, --repeats, --song, --fill and --export-midi");

    if (choice.has_value() && options.song && choice->set.song.empty())
    {
        const auto& named = options.patternFile != juce::File() ? options.patternFile : options.kit;
        throw RenderError (named.getFileName() + ": the patterns hold no song for --song");
    }
    return choice;
}
