#include "HostLockedSequencer.h"

#include "seq/SongPlacement.h"
#include "seq/StepHits.h"
#include "seq/StepNotes.h"

#include <cmath>

namespace
{
    constexpr double quartersPerSixteenth = StepHits::quartersPerSixteenth;

    // Beyond these no song lies, and positions no longer fit the counts they
    // are turned into.
    constexpr double maximumSamplesPerQuarter = 1.0e12;
    constexpr double countableQuarters = 1.0e15;

    double placeOf (std::int64_t sixteenth) noexcept
    {
        return static_cast<double> (sixteenth) * quartersPerSixteenth;
    }
}

// The nearest sample, halves rounded up: the floor of the place plus half a
// sample, taken without a call to the maths library (the block's samples are
// far inside what an int64 holds).
std::int64_t HostLockedSequencer::Block::sampleOf (double position) const noexcept
{
    const double place = (position - quarters) * samplesPerQuarter + 0.5;
    const auto truncated = static_cast<std::int64_t> (place);
    return truncated - (static_cast<double> (truncated) > place ? 1 : 0);
}

HostLockedSequencer::HostLockedSequencer (const PatternBank& patterns, const LiveControls& controls) noexcept
    : bank (patterns), live (controls)
{
}

void HostLockedSequencer::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    running = false;
    switchedAt = noSwitch;
    shownRunning.store (false);
    shownStep.store (-1);
    shownEntry.store (-1);
    shownRepeat.store (-1);
    shownSixteenth.store (-1);
}

void HostLockedSequencer::process (const HostTransport& transport, int requestedPattern, bool songOn, double swing, const FillSwitch& fill,
                                   juce::MidiBuffer& notes, int numSamples) noexcept
{
    Block block;
    if (! blockOf (transport, requestedPattern, songOn, swing, numSamples, block))
    {
        stop (requestedPattern);
        return;
    }

    block.continues = running && block.quarters >= lastQuarters;
    if (! running)
    {
        running = true;
        pattern = requestedPattern;
        switchedAt = noSwitch;
        shownRunning.store (true);
    }

    // Once a block lies past the last hand-over, or the host jumped back, no
    // 16th of the earlier pattern is left to play.
    if (block.first >= switchedAt || ! block.continues)
        switchedAt = noSwitch;
    lastQuarters = block.quarters;

    // A song places its own patterns; the one chosen plays at once when SONG
    // is switched off.
    if (songOn)
    {
        pattern = requestedPattern;
        switchedAt = noSwitch;
    }
    else
    {
        handOver (block, requestedPattern);
    }

    findRuns (block, songOn);
    playHits (block, swing, fill, notes);
    show (block);
}

// The 16ths whose hits can round into the block: from half a sample before
// its start, less the latest a hit of the patterns that can play (in a song,
// any) lies after its 16th, to half a sample before its end, plus the
// earliest one lies before it; none before the song's start.
bool HostLockedSequencer::blockOf (const HostTransport& transport, int requestedPattern, bool songOn, double swing, int numSamples, Block& block) const noexcept
{
    const bool hasTempo = transport.beatsPerMinute > 0.0;
    block.samplesPerQuarter = hasTempo ? rate * 60.0 / transport.beatsPerMinute : 0.0;
    if (! transport.playing || ! transport.hasPosition || numSamples <= 0
        || ! (block.samplesPerQuarter > 0.0 && block.samplesPerQuarter < maximumSamplesPerQuarter))
        return false;

    block.quarters = transport.quarters;
    block.numSamples = numSamples;
    double latestOffset = 0.0, earliestOffset = 0.0;
    const auto widenFor = [&] (int playable)
    {
        latestOffset = std::max (latestOffset, bank.latestOffset (playable, swing));
        earliestOffset = std::min (earliestOffset, bank.earliestOffset (playable));
    };
    if (songOn)
        for (int playable = 0; playable < PatternBank::numPatterns; ++playable)
            widenFor (playable);
    else
        for (const int playable : { pattern, previousPattern, requestedPattern })
            widenFor (playable);

    const double earliest = transport.quarters - 0.5 / block.samplesPerQuarter - latestOffset;
    const double latest = transport.quarters + (numSamples - 0.5) / block.samplesPerQuarter - earliestOffset;
    if (! (std::abs (earliest) < countableQuarters && std::abs (latest) < countableQuarters))
        return false;

    block.first = std::max<std::int64_t> (0, static_cast<std::int64_t> (std::floor (earliest / quartersPerSixteenth)));
    block.last = std::min (static_cast<std::int64_t> (std::floor (latest / quartersPerSixteenth)),
                           block.first + maximumStepsPerBlock - 1);
    return true;
}

// A boundary of the current pattern whose place falls in the block hands over
// to the chosen pattern.
void HostLockedSequencer::handOver (const Block& block, int requestedPattern) noexcept
{
    for (auto sixteenth = block.first; sixteenth <= block.last && pattern != requestedPattern; ++sixteenth)
    {
        if (sixteenth % bank.length (pattern) == 0 && block.holds (block.sampleOf (placeOf (sixteenth))))
        {
            previousPattern = pattern;
            pattern = requestedPattern;
            switchedAt = sixteenth;
        }
    }
}

int HostLockedSequencer::patternOf (std::int64_t sixteenth) const noexcept
{
    return sixteenth < switchedAt ? previousPattern : pattern;
}

void HostLockedSequencer::findRuns (const Block& block, bool songOn) noexcept
{
    for (auto sixteenth = block.first; sixteenth <= block.last; ++sixteenth)
        runs[static_cast<size_t> (sixteenth - block.first)] = songOn ? SongPlacement::runAt (bank, sixteenth)
                                                                     : PatternRun::alone (patternOf (sixteenth));
}

const std::optional<PatternRun>& HostLockedSequencer::runOf (const Block& block, std::int64_t sixteenth) const noexcept
{
    return runs[static_cast<size_t> (sixteenth - block.first)];
}

// Voice by voice, and for each voice 16th by 16th: the buffer keeps events on
// one sample in the order they were added. The row's step and cycle move on
// with the 16th, counted anew only where the pattern changes.
void HostLockedSequencer::playHits (const Block& block, double swing, const FillSwitch& fill, juce::MidiBuffer& notes) noexcept
{
    const double reachFrom = block.quarters - 1.5 / block.samplesPerQuarter;
    const double reachTo = block.quarters + (block.numSamples + 0.5) / block.samplesPerQuarter;

    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        if (! live.rowPlays (voice))
            continue;

        // While the host plays on, the 16ths whose hits all lay before an
        // earlier block need no look again.
        auto& settled = settledBefore[static_cast<size_t> (voice)];
        if (! block.continues)
            settled = block.first;

        std::optional<PatternRun> rowRun;
        int length = 1, index = 0;
        std::int64_t cycle = 0;
        for (auto sixteenth = std::max (block.first, settled); sixteenth <= block.last; ++sixteenth)
        {
            const auto& run = runOf (block, sixteenth);
            if (! run.has_value())
            {
                if (sixteenth == settled)
                    ++settled;
                rowRun.reset();
                continue;
            }
            if (run != rowRun)
            {
                rowRun = run;
                length = bank.playedLength (run->pattern, voice);
                index = static_cast<int> ((sixteenth - run->origin) % length);
                cycle = (sixteenth - run->origin) / length;
            }

            // Only the hits that can round into the block: a sample's margin
            // either way keeps the rounding of each hit out of the choice.
            const double place = placeOf (sixteenth);
            bool allBefore = true;
            const auto hitsInBlock = [&] (double firstOffset, int ratchet)
            {
                const double hitsPerQuarter = ratchet / StepHits::quartersPerSixteenth;
                const double from = (reachFrom - place - firstOffset) * hitsPerQuarter;
                const double to = (reachTo - place - firstOffset) * hitsPerQuarter;
                allBefore = from > ratchet - 1;
                const int first = from <= 0.0 ? 0 : from >= ratchet ? ratchet : static_cast<int> (from) + 1;
                const int last = to < 0.0 ? -1 : to >= ratchet - 1 ? ratchet - 1 : static_cast<int> (to);
                return std::pair { first, last };
            };

            StepHits::forStep (bank, run->pattern, voice, index, cycle, run->chanceBase + cycle, swing, hitsInBlock, [&] (const StepHit& hit)
            {
                const auto sample = block.sampleOf (place + hit.offset);
                if (block.holds (sample) && (! hit.condition.dependsOnFill() || hit.condition.allowsFill (fill.isOnAt (static_cast<int> (sample)))))
                    notes.addEvent (StepNotes::noteOn (voice, hit.velocity), static_cast<int> (sample));
            });

            if (allBefore && sixteenth == settled)
                ++settled;
            if (++index == length)
            {
                index = 0;
                ++cycle;
            }
        }
    }
}

void HostLockedSequencer::show (const Block& block) noexcept
{
    for (auto sixteenth = block.first; sixteenth <= block.last; ++sixteenth)
    {
        if (block.holds (block.sampleOf (placeOf (sixteenth))))
        {
            const auto& run = runOf (block, sixteenth);
            const bool inSong = run.has_value() && run->entry >= 0;
            if (run.has_value())
                shownPattern.store (run->pattern);
            shownStep.store (run.has_value() ? static_cast<int> ((sixteenth - run->origin) % bank.length (run->pattern)) : -1);
            shownEntry.store (inSong ? run->entry : -1);
            shownRepeat.store (inSong ? SongPlacement::repeatOf (bank, *run, sixteenth) : -1);
            shownSixteenth.store (sixteenth);
        }
    }
}

void HostLockedSequencer::stop (int requestedPattern) noexcept
{
    pattern = requestedPattern;
    switchedAt = noSwitch;
    if (running)
    {
        running = false;
        shownRunning.store (false);
        shownStep.store (-1);
        shownEntry.store (-1);
        shownRepeat.store (-1);
        shownSixteenth.store (-1);
    }
    shownPattern.store (pattern);
}
