#include "StepSequencer.h"

#include "seq/SongPlacement.h"
#include "seq/StepHits.h"
#include "seq/StepNotes.h"

#include <cmath>

StepSequencer::StepSequencer (const PatternBank& patterns, const LiveControls& controls) noexcept
    : bank (patterns), live (controls)
{
}

void StepSequencer::setPlaying (bool shouldPlay) noexcept
{
    playing.store (shouldPlay);
}

void StepSequencer::setTempo (double beatsPerMinute) noexcept
{
    // A NaN or infinite tempo is dropped and the earlier one stays.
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
    // Sample time restarts at 0, so an interval measured from an older clock's time would be
    // meaningless.
    lastClockAt = -1;
    numClockIntervals = 0;
    clockIntervalIndex = 0;
    clockTempo.store (0.0);
}

void StepSequencer::process (const juce::MidiBuffer& input, const FillSwitch& fill, juce::MidiBuffer& notes, int numSamples) noexcept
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
            playDue (fill, notes, at);
            handleClockMessage (event.data, event.numBytes, at);
        }
        playDue (fill, notes, blockEnd);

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
        placeInternalSteps (blockEnd);
        playDue (fill, notes, blockEnd);
        if (songHasEnded (blockEnd))
        {
            stop();
            playing.store (false);
        }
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
        start (now, 0);
        anchorTime = static_cast<double> (now);
        anchorStep = 0;
        stepSamples = 0.0;
    }
    else if (! wanted && running)
    {
        stop();
    }
}

void StepSequencer::start (std::int64_t at, std::int64_t fromSixteenth) noexcept
{
    running = true;
    startedAt = at;
    pattern = requestedPattern.load();
    nextSixteenth = fromSixteenth;
    songEnded = false;
    queue.clear();
}

void StepSequencer::stop() noexcept
{
    running = false;
    queue.clear();
    songPosition = nextSixteenth;
    shownStep.store (-1);
    shownEntry.store (-1);
    shownRepeat.store (-1);
    shownSixteenth.store (-1);
}

// Every 16th whose earliest hit can fall before the block's end is placed,
// up to the end of a song that does not loop.
void StepSequencer::placeInternalSteps (std::int64_t blockEnd) noexcept
{
    while (running && ! songEnded)
    {
        followTempo();
        const auto sixteenth = nextSixteenth;
        const double grid = gridTime (sixteenth);
        const double samplesPerQuarter = stepSamples / StepHits::quartersPerSixteenth;
        if (grid + StepHits::earliestOffset * samplesPerQuarter >= static_cast<double> (blockEnd))
            break;

        const auto run = takeRun (sixteenth);
        if (! run.has_value())
        {
            songEnded = true;
            break;
        }

        place (sixteenth, *run, std::llround (grid),
               [&] (double offset) { return std::llround (grid + offset * samplesPerQuarter); },
               [] (const StepHit&) { return true; });
        ++nextSixteenth;
    }
}

// Once the last hits have played and the song's end has come.
bool StepSequencer::songHasEnded (std::int64_t blockEnd) const noexcept
{
    return running && songEnded && queue.isEmpty() && gridTime (nextSixteenth) < static_cast<double> (blockEnd);
}

// A new tempo runs from the 16th placed last: the grid is anchored there,
// where the old tempo put it, and the next 16th is a new 16th's length on.
void StepSequencer::followTempo() noexcept
{
    const double newStepSamples = rate * 60.0 / (4.0 * (tempoOverride > 0.0 ? tempoOverride : requestedTempo.load()));
    if (newStepSamples != stepSamples && nextSixteenth > anchorStep && stepSamples > 0.0)
    {
        anchorTime += static_cast<double> (nextSixteenth - 1 - anchorStep) * stepSamples;
        anchorStep = nextSixteenth - 1;
    }
    stepSamples = newStepSamples;
}

double StepSequencer::gridTime (std::int64_t sixteenth) const noexcept
{
    return anchorTime + static_cast<double> (sixteenth - anchorStep) * stepSamples;
}

void StepSequencer::handleClockMessage (const juce::uint8* data, int numBytes, std::int64_t at) noexcept
{
    if (numBytes < 1)
        return;

    switch (data[0])
    {
        case 0xf8:  // timing clock
            handleClock (at);
            break;

        case 0xfa:  // start: from the top
            start (at, 0);
            clocksSinceStart = 0;
            playing.store (true);
            break;

        case 0xfb:  // continue: from the song position
            start (at, songPosition);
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

// Every sixth clock after a start is a 16th: its hits from there on are
// placed at that clock, each its offset later at the tempo the clock runs at.
// Its hits nudged early are placed three clocks before, at the clock half a
// 16th before its place.
void StepSequencer::handleClock (std::int64_t at) noexcept
{
    measureClock (at);
    if (! running)
        return;

    const double measuredStep = numClockIntervals > 0 ? clocksPerStep * averageClockInterval() : 0.0;
    const double samplesPerQuarter = measuredStep / StepHits::quartersPerSixteenth;
    const auto phase = clocksSinceStart % clocksPerStep;
    const auto sixteenth = nextSixteenth;

    if (phase == 0)
    {
        if (const auto run = takeRun (sixteenth))
            place (sixteenth, *run, at,
                   [&] (double offset) { return at + std::llround (offset * samplesPerQuarter); },
                   [] (const StepHit& hit) { return hit.offset >= 0.0; });
        ++nextSixteenth;
    }
    else if (phase == clocksPerStep / 2)
    {
        if (const auto run = runAt (sixteenth, songOn.load()))
            place (sixteenth, *run, -1,
                   [&] (double offset) { return at + std::llround ((offset - StepHits::earliestOffset) * samplesPerQuarter); },
                   [] (const StepHit& hit) { return hit.offset < 0.0; });
    }

    ++clocksSinceStart;
}

void StepSequencer::measureClock (std::int64_t at) noexcept
{
    if (lastClockAt >= 0)
    {
        clockIntervals[static_cast<size_t> (clockIntervalIndex)] = static_cast<double> (at - lastClockAt);
        // The ring overwrites its oldest interval once full; the average does not depend on their
        // order.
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
    // Needs at least one stored interval, which both callers ensure; with none this would be 0 /
    // 0.
    return sum / numClockIntervals;
}

// The pattern of a 16th: at a boundary of the current pattern, the chosen one.
int StepSequencer::patternAt (std::int64_t sixteenth) const noexcept
{
    return sixteenth > 0 && sixteenth % bank.length (pattern) == 0 ? requestedPattern.load() : pattern;
}

// The run of a 16th: the song's entry with SONG on (none past the end of a
// song that does not loop), else the pattern playing or the one chosen.
std::optional<PatternRun> StepSequencer::runAt (std::int64_t sixteenth, bool song) const noexcept
{
    if (song)
        return SongPlacement::runAt (bank, sixteenth);
    return PatternRun::alone (patternAt (sixteenth));
}

// As runAt, the 16th now being placed: a pattern chosen takes over here, and
// a song keeps the chosen one for when SONG is switched off.
std::optional<PatternRun> StepSequencer::takeRun (std::int64_t sixteenth) noexcept
{
    const bool song = songOn.load();
    const auto run = runAt (sixteenth, song);
    pattern = song ? requestedPattern.load() : run->pattern;
    return run;
}

template <typename Time, typename Wanted>
void StepSequencer::place (std::int64_t sixteenth, const PatternRun& run, std::int64_t markTime, Time&& time, Wanted&& wanted) noexcept
{
    if (markTime >= 0)
    {
        const bool inSong = run.entry >= 0;
        queue.add ({ markTime, HitQueue::mark, 0, sixteenth, run.pattern, static_cast<int> ((sixteenth - run.origin) % bank.length (run.pattern)), {},
                     inSong ? run.entry : -1, inSong ? SongPlacement::repeatOf (bank, run, sixteenth) : -1 });
    }

    const double swing = requestedSwing.load();
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        StepHits::forRow (bank, run, voice, sixteenth, swing, [&] (const StepHit& hit)
        {
            const auto at = time (hit.offset);
            if (wanted (hit) && at >= startedAt)
                queue.add ({ at, voice, hit.velocity, sixteenth, run.pattern, hit.index, hit.condition });
        });
}

// A hit placed before the block (a tempo that changed under it) plays at its start.
void StepSequencer::playDue (const FillSwitch& fill, juce::MidiBuffer& notes, std::int64_t before) noexcept
{
    queue.takeBefore (before, [&] (const HitQueue::Hit& hit)
    {
        const int sample = static_cast<int> (std::max<std::int64_t> (0, hit.time - now));
        if (hit.voice == HitQueue::mark)
        {
            shownPattern.store (hit.pattern);
            shownStep.store (hit.index);
            shownEntry.store (hit.entry);
            shownRepeat.store (hit.repeat);
            shownSixteenth.store (hit.sixteenth);
        }
        else if (live.rowPlays (hit.voice) && (! hit.condition.dependsOnFill() || hit.condition.allowsFill (fill.isOnAt (sample))))
        {
            notes.addEvent (StepNotes::noteOn (hit.voice, hit.velocity), sample);
        }
    });
}
