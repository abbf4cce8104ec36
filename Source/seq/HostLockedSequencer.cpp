#include "HostLockedSequencer.h"

#include "seq/StepNotes.h"
#include "seq/Swing.h"

#include <cmath>

namespace
{
    constexpr double quartersPerSixteenth = 0.25;

    // The latest a swung step can lie after its place on the grid.
    constexpr double maximumSwingDelay = 0.5 * quartersPerSixteenth;

    // Beyond these no song lies, and positions no longer fit the counts they
    // are turned into.
    constexpr double maximumSamplesPerQuarter = 1.0e12;
    constexpr double countableQuarters = 1.0e15;

    std::int64_t nearestSample (double samples) noexcept
    {
        return static_cast<std::int64_t> (std::floor (samples + 0.5));
    }

    // The index within a pattern of `length` steps that repeats from the song's start.
    int indexInPattern (std::int64_t sixteenth, int length) noexcept
    {
        const auto index = sixteenth % length;
        return static_cast<int> (index < 0 ? index + length : index);
    }
}

HostLockedSequencer::HostLockedSequencer (const PatternBank& patterns) noexcept
    : bank (patterns)
{
}

void HostLockedSequencer::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    running = false;
    shownRunning.store (false);
    shownStep.store (-1);
}

void HostLockedSequencer::process (const HostTransport& transport, int requestedPattern, double swing,
                                   juce::MidiBuffer& notes, int numSamples) noexcept
{
    const bool hasTempo = transport.beatsPerMinute > 0.0;
    const double samplesPerQuarter = hasTempo ? rate * 60.0 / transport.beatsPerMinute : 0.0;
    if (! transport.playing || ! transport.hasPosition || numSamples <= 0
        || ! (samplesPerQuarter > 0.0 && samplesPerQuarter < maximumSamplesPerQuarter))
    {
        stop (requestedPattern);
        return;
    }

    // The 16ths whose steps can round into this block: from half a sample
    // before its start (less the latest swing) to half a sample before its end.
    const double earliest = transport.quarters - 0.5 / samplesPerQuarter - maximumSwingDelay;
    const double latest = transport.quarters + (numSamples - 0.5) / samplesPerQuarter;
    if (! (std::abs (earliest) < countableQuarters && std::abs (latest) < countableQuarters))
    {
        stop (requestedPattern);
        return;
    }

    if (! running)
    {
        running = true;
        pattern = requestedPattern;
        shownRunning.store (true);
    }

    const auto first = static_cast<std::int64_t> (std::floor (earliest / quartersPerSixteenth));
    const auto last = std::min (static_cast<std::int64_t> (std::floor (latest / quartersPerSixteenth)),
                                first + maximumStepsPerBlock - 1);

    for (auto sixteenth = first; sixteenth <= last; ++sixteenth)
        playStep (sixteenth, requestedPattern, swing, transport, samplesPerQuarter, notes, numSamples);
}

void HostLockedSequencer::playStep (std::int64_t sixteenth, int requestedPattern, double swing, const HostTransport& transport,
                                    double samplesPerQuarter, juce::MidiBuffer& notes, int numSamples) noexcept
{
    const auto sampleOf = [&] (double quarters) { return nearestSample ((quarters - transport.quarters) * samplesPerQuarter); };
    const auto inBlock = [numSamples] (std::int64_t sample) { return sample >= 0 && sample < numSamples; };
    const double gridQuarters = static_cast<double> (sixteenth) * quartersPerSixteenth;

    // A boundary of the current pattern that plays here hands over to the chosen one.
    if (pattern != requestedPattern && indexInPattern (sixteenth, bank.length (pattern)) == 0 && inBlock (sampleOf (gridQuarters)))
        pattern = requestedPattern;

    const int index = indexInPattern (sixteenth, bank.length (pattern));
    const auto sample = sampleOf (gridQuarters + Swing::delay (index, swing, quartersPerSixteenth));
    if (! inBlock (sample))
        return;

    StepNotes::add (bank, pattern, index, static_cast<int> (sample), notes);
    shownPattern.store (pattern);
    shownStep.store (index);
    shownSixteenth.store (sixteenth);
}

void HostLockedSequencer::stop (int requestedPattern) noexcept
{
    pattern = requestedPattern;
    if (running)
    {
        running = false;
        shownRunning.store (false);
        shownStep.store (-1);
        shownSixteenth.store (-1);
    }
    shownPattern.store (pattern);
}
