#pragma once

#include "seq/PatternBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// Plays the patterns of a PatternBank as MIDI note-ons at exact sample
// positions, for the engine to take as it takes notes from a host: 16th-note
// steps at a tempo, every second 16th delayed by the swing, the next pattern
// taken when the current one ends. Or, with clock sync on, following the MIDI
// clock (start, stop, continue, song position, 24 clocks to the quarter note)
// that arrives on the MIDI input.
//
// A step's sample position is computed from the number of steps since the
// tempo was last set (the grid time plus the swing, rounded to the nearest
// sample), never by adding rounded intervals, so no drift builds up.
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

    explicit StepSequencer (const PatternBank& patterns) noexcept;

    void setPlaying (bool shouldPlay) noexcept;
    void setTempo (double beatsPerMinute) noexcept;   // clamped to its range
    void setSwing (double swing) noexcept;            // clamped to its range
    void setClockSync (bool shouldFollowClock) noexcept;

    // Takes effect at once while stopped, and when the current pattern ends
    // while playing.
    void selectPattern (int pattern) noexcept;

    bool isPlaying() const noexcept { return playing.load(); }
    bool followsClock() const noexcept { return clockSync.load(); }
    double tempo() const noexcept { return requestedTempo.load(); }
    double swing() const noexcept { return requestedSwing.load(); }
    int selectedPattern() const noexcept { return requestedPattern.load(); }

    // What the audio thread last played: the pattern, and the step within it
    // (-1 while stopped).
    int playingPattern() const noexcept { return shownPattern.load(); }
    int playingStep() const noexcept { return shownStep.load(); }
    std::int64_t playingSixteenth() const noexcept { return shownSixteenth.load(); }

    // The tempo the MIDI clock runs at, measured over the last 24 clocks; 0
    // until two clocks have arrived.
    double measuredClockTempo() const noexcept { return clockTempo.load(); }

    // Audio thread: plays at this tempo (clamped to its range) instead of the
    // one set, from the next step on; 0 or less returns to the one set.
    void overrideTempo (double beatsPerMinute) noexcept;

    // Audio thread. `notes` must have room for the block's note-ons (at most
    // the seven voices of a few steps) so that adding them allocates nothing.
    void prepare (double sampleRate) noexcept;
    void process (const juce::MidiBuffer& input, juce::MidiBuffer& notes, int numSamples) noexcept;

private:
    struct PendingStep
    {
        std::int64_t time = -1;    // in samples since prepare; -1: none
        int pattern = 0;
        int index = 0;
    };

    void followTransport() noexcept;
    void start (std::int64_t at) noexcept;
    void stop() noexcept;
    void playInternalSteps (juce::MidiBuffer& notes, std::int64_t blockEnd) noexcept;
    void scheduleNextInternalStep() noexcept;
    void handleClockMessage (const juce::uint8* data, int numBytes, std::int64_t at, juce::MidiBuffer& notes) noexcept;
    void handleClock (std::int64_t at, juce::MidiBuffer& notes) noexcept;
    void measureClock (std::int64_t at) noexcept;
    double averageClockInterval() const noexcept;
    void playDueStep (juce::MidiBuffer& notes, std::int64_t before) noexcept;
    void addNotes (juce::MidiBuffer& notes, int pattern, int index, std::int64_t at) noexcept;
    void advance() noexcept;
    double samplesPerStep (double beatsPerMinute) const noexcept;
    double swingDelay (int index, double stepSamples) const noexcept;

    const PatternBank& bank;

    std::atomic<bool> playing { false }, clockSync { false };
    std::atomic<double> requestedTempo { defaultTempo }, requestedSwing { defaultSwing };
    std::atomic<int> requestedPattern { 0 };
    std::atomic<int> shownPattern { 0 }, shownStep { -1 };
    std::atomic<std::int64_t> shownSixteenth { -1 };
    std::atomic<double> clockTempo { 0.0 };

    // Audio thread only. Times are in samples since prepare.
    double rate = 44100.0;
    double tempoOverride = 0.0;
    std::int64_t now = 0;           // the current block's first sample
    bool running = false, followingClock = false;
    std::int64_t startedAt = 0;
    int pattern = 0;
    int patternStep = 0;            // the next step's index in its pattern
    std::int64_t stepNumber = 0;    // the next step's number since the start

    // The grid: step `anchorStep` lies at `anchorTime`, each step after it
    // `stepSamples` later, until the tempo changes.
    double anchorTime = 0.0;
    std::int64_t anchorStep = 0;
    double stepSamples = 0.0;
    PendingStep next;

    // Clock sync.
    std::int64_t clocksSinceStart = 0;
    std::int64_t lastClockAt = -1;
    std::int64_t songPosition = 0;
    std::array<double, 24> clockIntervals {};
    int numClockIntervals = 0, clockIntervalIndex = 0;
};
