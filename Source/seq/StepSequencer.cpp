#include "StepSequencer.h"

#include "seq/StepNotes.h"
#include "seq/Swing.h"

#include <cmath>

StepSequencer::StepSequencer (const PatternBank& patterns) noexcept
    : bank (patterns)
{
}

void StepSequencer::setPlaying (bool shouldPlay) noexcept
{
    playing.store (shouldPlay);
}

void StepSequencer::setTempo (double beatsPerMinute) noexcept
{
    if (std::isfinite (beatsPerMinute))
        requestedTempo.store (juce::jlimit (minTempo, maxTempo, beatsPerMinute));
}

void StepSequencer::setSwing (double newSwing) noexcept
{
    if (std::isfinite (newSwing))
        requestedSwing.store (juce::jlimit (minSwing, maxSwing, newSwing));
}

void StepSequencer::overrideTempo (double beatsPerMinute) noexcept
{
    tempoOverride = beatsPerMinute > 0.0 ? juce::jlimit (minTempo, maxTempo, beatsPerMinute) : 0.0;
}

void StepSequencer::setClockSync (bool shouldFollowClock) noexcept
{
    clockSync.store (shouldFollowClock);
}

void StepSequencer::selectPattern (int newPattern) noexcept
{
    if (newPattern >= 0 && newPattern < PatternBank::numPatterns)
        requestedPattern.store (newPattern);
}

void StepSequencer::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    now = 0;
    stop();
    lastClockAt = -1;
    numClockIntervals = 0;
    clockIntervalIndex = 0;
    clockTempo.store (0.0);
}

void StepSequencer::process (const juce::MidiBuffer& input, juce::MidiBuffer& notes, int numSamples) noexcept
{
    const std::int64_t blockEnd = now + numSamples;
    const bool followClock = clockSync.load();

    if (followClock != followingClock)
    {
        followingClock = followClock;
        stop();
        playing.store (false);
    }

    if (followClock)
    {
        for (const auto event : input)
        {
            const std::int64_t at = now + event.samplePosition;
            playDueStep (notes, at);
            handleClockMessage (event.data, event.numBytes, at, notes);
        }
        playDueStep (notes, blockEnd);

        const auto heardFrom = std::max (lastClockAt, startedAt);
        if (running && static_cast<double> (blockEnd - heardFrom) > clockTimeoutSeconds * rate)
        {
            stop();
            playing.store (false);
        }
    }
    else
    {
        followTransport();
        playInternalSteps (notes, blockEnd);
    }

    if (! running)
        shownPattern.store (requestedPattern.load());

    now = blockEnd;
}

void StepSequencer::followTransport() noexcept
{
    const bool wanted = playing.load();
    if (wanted && ! running)
    {
        start (now);
        anchorTime = static_cast<double> (now);
        anchorStep = 0;
        scheduleNextInternalStep();
    }
    else if (! wanted && running)
    {
        stop();
    }
}

void StepSequencer::start (std::int64_t at) noexcept
{
    running = true;
    startedAt = at;
    pattern = requestedPattern.load();
    patternStep = 0;
    stepNumber = 0;
    next = {};
}

void StepSequencer::stop() noexcept
{
    running = false;
    next = {};
    songPosition = stepNumber;
    shownStep.store (-1);
    shownSixteenth.store (-1);
}

void StepSequencer::playInternalSteps (juce::MidiBuffer& notes, std::int64_t blockEnd) noexcept
{
    while (running && next.time < blockEnd)
    {
        addNotes (notes, next.pattern, next.index, next.time);
        advance();
        scheduleNextInternalStep();
    }
}

// A new tempo runs from the step just played: the grid is anchored there,
// where the old tempo put it, and the step after it is a new step's length on.
void StepSequencer::scheduleNextInternalStep() noexcept
{
    const double newStepSamples = samplesPerStep (tempoOverride > 0.0 ? tempoOverride : requestedTempo.load());
    if (newStepSamples != stepSamples && stepNumber > 0)
    {
        anchorTime += static_cast<double> (stepNumber - 1 - anchorStep) * stepSamples;
        anchorStep = stepNumber - 1;
    }
    stepSamples = newStepSamples;

    const double grid = anchorTime + static_cast<double> (stepNumber - anchorStep) * stepSamples;
    next = { std::llround (grid + swingDelay (patternStep, stepSamples)), pattern, patternStep };
}

void StepSequencer::handleClockMessage (const juce::uint8* data, int numBytes, std::int64_t at, juce::MidiBuffer& notes) noexcept
{
    if (numBytes < 1)
        return;

    switch (data[0])
    {
        case 0xf8:  // timing clock
            handleClock (at, notes);
            break;

        case 0xfa:  // start: from the top
            start (at);
            clocksSinceStart = 0;
            playing.store (true);
            break;

        case 0xfb:  // continue: from the song position
            start (at);
            stepNumber = songPosition;
            patternStep = static_cast<int> (songPosition % bank.length (pattern));
            clocksSinceStart = 0;
            playing.store (true);
            break;

        case 0xfc:  // stop
            stop();
            playing.store (false);
            break;

        case 0xf2:  // song position pointer, in 16th notes
            if (numBytes >= 3 && ! running)
                songPosition = (data[1] & 0x7f) | ((data[2] & 0x7f) << 7);
            break;

        default:
            break;
    }
}

// Every sixth clock after a start is a step; a swung step sounds its delay
// after the clock, the delay measured from the clock's own tempo.
void StepSequencer::handleClock (std::int64_t at, juce::MidiBuffer& notes) noexcept
{
    measureClock (at);
    if (! running)
        return;

    if (clocksSinceStart % clocksPerStep == 0)
    {
        const double measuredStep = numClockIntervals > 0 ? clocksPerStep * averageClockInterval() : 0.0;
        next = { at + std::llround (swingDelay (patternStep, measuredStep)), pattern, patternStep };
        advance();
        playDueStep (notes, at + 1);
    }

    ++clocksSinceStart;
}

void StepSequencer::measureClock (std::int64_t at) noexcept
{
    if (lastClockAt >= 0)
    {
        clockIntervals[static_cast<size_t> (clockIntervalIndex)] = static_cast<double> (at - lastClockAt);
        clockIntervalIndex = (clockIntervalIndex + 1) % static_cast<int> (clockIntervals.size());
        numClockIntervals = std::min (numClockIntervals + 1, static_cast<int> (clockIntervals.size()));
        clockTempo.store (60.0 * rate / (24.0 * averageClockInterval()));
    }
    lastClockAt = at;
}

double StepSequencer::averageClockInterval() const noexcept
{
    double sum = 0.0;
    for (int i = 0; i < numClockIntervals; ++i)
        sum += clockIntervals[static_cast<size_t> (i)];
    return sum / numClockIntervals;
}

void StepSequencer::playDueStep (juce::MidiBuffer& notes, std::int64_t before) noexcept
{
    if (next.time >= 0 && next.time < before)
    {
        addNotes (notes, next.pattern, next.index, next.time);
        next = {};
    }
}

void StepSequencer::addNotes (juce::MidiBuffer& notes, int notePattern, int index, std::int64_t at) noexcept
{
    StepNotes::add (bank, notePattern, index, static_cast<int> (at - now), notes);
    shownPattern.store (notePattern);
    shownStep.store (index);
    shownSixteenth.store (stepNumber);
}

// The following step; at the pattern's end (or past a shortened length) the
// selected pattern starts.
void StepSequencer::advance() noexcept
{
    ++stepNumber;
    if (++patternStep >= bank.length (pattern))
    {
        patternStep = 0;
        pattern = requestedPattern.load();
    }
}

double StepSequencer::samplesPerStep (double beatsPerMinute) const noexcept
{
    return rate * 60.0 / (4.0 * beatsPerMinute);
}

double StepSequencer::swingDelay (int index, double stepLength) const noexcept
{
    return Swing::delay (index, requestedSwing.load(), stepLength);
}
