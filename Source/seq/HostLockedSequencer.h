#pragma once

#include "seq/HostTransport.h"
#include "seq/PatternBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// Plays the patterns of a PatternBank locked to the host's musical position,
// never to a count of its own. A pattern of n steps repeats every n 16ths
// counted from the song's start; step k lies k 16ths after the pattern's
// start, an odd k later by (swing - 50 %) of two 16ths.
//
// Each block places the steps whose nearest sample lies inside it: with the
// block starting at quarter q, at t beats per minute, a step at quarter s
// plays at sample round ((s - q) * samples per quarter), when that is at
// least 0 and less than the block's length. Starts, loops and relocations
// follow from that rule alone: after a jump only the steps at or after the
// new position play, and the tempo is the one of each block.
//
// The pattern chosen while playing takes over at the current pattern's next
// boundary that plays; while stopped, at once.
class HostLockedSequencer
{
public:
    // A block plays at most this many 16ths; more only from a tempo or a
    // block size no host uses, and `notes` need not hold more.
    static constexpr int maximumStepsPerBlock = 64;

    explicit HostLockedSequencer (const PatternBank& patterns) noexcept;

    // Audio thread.
    void prepare (double sampleRate) noexcept;
    void process (const HostTransport& transport, int requestedPattern, double swing,
                  juce::MidiBuffer& notes, int numSamples) noexcept;

    // What the audio thread last played, for the panel: whether the host's
    // transport runs the patterns, the pattern, and its step (-1: none yet).
    bool isRunning() const noexcept { return shownRunning.load(); }
    int playingPattern() const noexcept { return shownPattern.load(); }
    int playingStep() const noexcept { return shownStep.load(); }
    std::int64_t playingSixteenth() const noexcept { return shownSixteenth.load(); }

private:
    void stop (int requestedPattern) noexcept;
    void playStep (std::int64_t sixteenth, int requestedPattern, double swing, const HostTransport& transport,
                   double samplesPerQuarter, juce::MidiBuffer& notes, int numSamples) noexcept;

    const PatternBank& bank;
    double rate = 44100.0;

    // Audio thread only.
    bool running = false;
    int pattern = 0;

    std::atomic<bool> shownRunning { false };
    std::atomic<int> shownPattern { 0 }, shownStep { -1 };
    std::atomic<std::int64_t> shownSixteenth { -1 };
};
