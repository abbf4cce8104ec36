#pragma once

#include "seq/FillSwitch.h"
#include "seq/HitQueue.h"
#include "seq/LiveControls.h"
#include "seq/PatternBank.h"
#include "seq/PatternRun.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

// Plays the patterns of a PatternBank as MIDI note-ons at exact sample
// positions, for the engine to take as it takes notes from a host: the hits
// StepHits places, counted in 16ths from PLAY, at a tempo; the chosen pattern
// taking over at the current one's next boundary. Or, with clock sync on,
// following the MIDI clock (start, stop, continue, song position, 24 clocks to
// the quarter note) that arrives on the MIDI input.
//
// A hit's sample is computed from the number of 16ths since the tempo was
// last set (the grid time plus the hit's offset, rounded to the nearest
// sample), never by adding rounded intervals, so no drift builds up. Hits are
// placed half a 16th ahead, so that a step nudged early still plays early,
// and wait in a queue until their sample comes.
//
// The setters may be called from any thread; the audio thread takes them at
// its next block, and a new tempo or swing at the next step.
class StepSequencer
{
public:
    static constexpr double minTempo = 30.0, maxTempo = 300.0, defaultTempo = 120.0;
    static constexpr double minSwing = 0.5, maxSwing = 0.75, defaultSwing = 0.5;
    static constexpr double clockTimeoutSeconds = 2.0;
    static constexpr int clocksPerStep = 6;     // 24 to the quarter note, 4 steps to the quarter

    StepSequencer (const PatternBank& patterns, const LiveControls& controls) noexcept;

    void setPlaying (bool shouldPlay) noexcept;
    void setTempo (double beatsPerMinute) noexcept;   // clamped to its range
    void setSwing (double swing) noexcept;            // clamped to its range
    void setClockSync (bool shouldFollowClock) noexcept;

    // Takes effect at once while stopped, and at the current pattern's next
    // boundary while playing.
    void selectPattern (int pattern) noexcept;

    // SONG: the patterns' song plays in place of the chosen pattern, from its
    // start at PLAY (or where the host is); with LOOP off the sequencer stops
    // at its end. Takes effect at the next 16th.
    void setSongOn (bool shouldPlaySong) noexcept { songOn.store (shouldPlaySong); }
    bool isSongOn() const noexcept { return songOn.load(); }

    bool isPlaying() const noexcept { return playing.load(); }
    bool followsClock() const noexcept { return clockSync.load(); }
    double tempo() const noexcept { return requestedTempo.load(); }
    double swing() const noexcept { return requestedSwing.load(); }
    int selectedPattern() const noexcept { return requestedPattern.load(); }

    // What the audio thread last played: the pattern, the step within it
    // (-1 while stopped) and the 16th since PLAY; in a song, the entry and
    // its repeat (both from 0; -1 while no song plays).
    int playingPattern() const noexcept { return shownPattern.load(); }
    int playingStep() const noexcept { return shownStep.load(); }
    std::int64_t playingSixteenth() const noexcept { return shownSixteenth.load(); }
    int playingEntry() const noexcept { return shownEntry.load(); }
    int playingRepeat() const noexcept { return shownRepeat.load(); }

    // The tempo the MIDI clock runs at, measured over the last 24 clocks; 0
    // until two clocks have arrived.
    double measuredClockTempo() const noexcept { return clockTempo.load(); }

    // Audio thread: plays at this tempo (clamped to its range) instead of the
    // one set, from the next step on; 0 or less returns to the one set.
    void overrideTempo (double beatsPerMinute) noexcept;

    // Audio thread. `notes` must have room for the block's note-ons (the hits
    // of a few 16ths) so that adding them allocates nothing.
    void prepare (double sampleRate) noexcept;
    void process (const juce::MidiBuffer& input, const FillSwitch& fill, juce::MidiBuffer& notes, int numSamples) noexcept;

private:
    void followTransport() noexcept;
    void start (std::int64_t at, std::int64_t fromSixteenth) noexcept;
    void stop() noexcept;
    void placeInternalSteps (std::int64_t blockEnd) noexcept;
    void followTempo() noexcept;
    double gridTime (std::int64_t sixteenth) const noexcept;
    void handleClockMessage (const juce::uint8* data, int numBytes, std::int64_t at) noexcept;
    void handleClock (std::int64_t at) noexcept;
    void measureClock (std::int64_t at) noexcept;
    double averageClockInterval() const noexcept;
    int patternAt (std::int64_t sixteenth) const noexcept;
    std::optional<PatternRun> runAt (std::int64_t sixteenth, bool song) const noexcept;
    std::optional<PatternRun> takeRun (std::int64_t sixteenth) noexcept;
    bool songHasEnded (std::int64_t blockEnd) const noexcept;

    // Queues the 16th's mark at `markTime` and those of its hits `wanted`
    // lets through, each at `time (hit offset)`.
    template <typename Time, typename Wanted>
    void place (std::int64_t sixteenth, const PatternRun& run, std::int64_t markTime, Time&& time, Wanted&& wanted) noexcept;

    void playDue (const FillSwitch& fill, juce::MidiBuffer& notes, std::int64_t before) noexcept;

    const PatternBank& bank;
    const LiveControls& live;

    std::atomic<bool> playing { false }, clockSync { false }, songOn { false };
    std::atomic<double> requestedTempo { defaultTempo }, requestedSwing { defaultSwing };
    std::atomic<int> requestedPattern { 0 };
    std::atomic<int> shownPattern { 0 }, shownStep { -1 }, shownEntry { -1 }, shownRepeat { -1 };
    std::atomic<std::int64_t> shownSixteenth { -1 };
    std::atomic<double> clockTempo { 0.0 };

    // Audio thread only. Times are in samples since prepare.
    double rate = 44100.0;
    double tempoOverride = 0.0;
    std::int64_t now = 0;           // the current block's first sample
    bool running = false, followingClock = false;
    std::int64_t startedAt = 0;
    int pattern = 0;
    std::int64_t nextSixteenth = 0;     // the next 16th to place, counted from PLAY
    bool songEnded = false;             // a song that does not loop has placed its last 16th
    HitQueue queue;

    // The grid: 16th `anchorStep` lies at `anchorTime`, each 16th after it
    // `stepSamples` later, until the tempo changes.
    double anchorTime = 0.0;
    std::int64_t anchorStep = 0;
    double stepSamples = 0.0;

    // Clock sync.
    std::int64_t clocksSinceStart = 0;
    std::int64_t lastClockAt = -1;
    std::int64_t songPosition = 0;
    std::array<double, 24> clockIntervals {};
    int numClockIntervals = 0, clockIntervalIndex = 0;
};
