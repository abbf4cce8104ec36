#pragma once

#include "seq/FillSwitch.h"
#include "seq/HostTransport.h"
#include "seq/LiveControls.h"
#include "seq/PatternBank.h"
#include "seq/PatternRun.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

// Plays the patterns of a PatternBank locked to the host's musical position,
// never to a count of its own: every hit lies where StepHits puts it, in
// quarter notes from the song's start, and a pattern's boundaries lie at
// multiples of its length from there.
//
// Each block places the hits whose nearest sample lies inside it: with the
// block starting at quarter a, a hit at quarter q plays at sample
// round ((q - a) * samples per quarter), when that is at least 0 and less
// than the block's length. Starts, loops and relocations follow from that
// rule alone: after a jump only the hits at or after the new position play,
// and the tempo is the one of each block. Hits on one sample reach the engine
// in voice order, and for one voice in step order.
//
// The pattern chosen while playing takes over at the current pattern's next
// boundary whose place on the grid falls in a block; while stopped, at once.
// With SONG on, the song plays instead, its entries placed by SongPlacement
// from the song's start.
class HostLockedSequencer
{
public:
    // A block plays the hits of at most this many 16ths; more only from a
    // tempo or a block size no host uses.
    static constexpr int maximumStepsPerBlock = 64;
    static constexpr int maximumNotesPerBlock = maximumStepsPerBlock * Drum::numVoices * Step::maximumRatchet;

    HostLockedSequencer (const PatternBank& patterns, const LiveControls& controls) noexcept;

    // Audio thread. `notes` must have room for maximumNotesPerBlock note-ons.
    void prepare (double sampleRate) noexcept;
    void process (const HostTransport& transport, int requestedPattern, bool songOn, double swing, const FillSwitch& fill,
                  juce::MidiBuffer& notes, int numSamples) noexcept;

    // What the audio thread last played, for the panel: whether the host's
    // transport runs the patterns, the pattern, its step (-1: none yet) and
    // the 16th since the song's start.
    bool isRunning() const noexcept { return shownRunning.load(); }
    int playingPattern() const noexcept { return shownPattern.load(); }
    int playingStep() const noexcept { return shownStep.load(); }
    std::int64_t playingSixteenth() const noexcept { return shownSixteenth.load(); }
    // In a song, the entry and its repeat (both from 0); -1 while no song plays.
    int playingEntry() const noexcept { return shownEntry.load(); }
    int playingRepeat() const noexcept { return shownRepeat.load(); }

private:
    struct Block
    {
        double quarters = 0.0;          // where it starts
        double samplesPerQuarter = 0.0;
        int numSamples = 0;
        std::int64_t first = 0, last = -1;    // the 16ths whose hits can land in it
        bool continues = false;               // from where the block before it started, or later

        std::int64_t sampleOf (double position) const noexcept;
        bool holds (std::int64_t sample) const noexcept { return sample >= 0 && sample < numSamples; }
    };

    bool blockOf (const HostTransport& transport, int requestedPattern, bool songOn, double swing, int numSamples, Block& block) const noexcept;
    void handOver (const Block& block, int requestedPattern) noexcept;
    int patternOf (std::int64_t sixteenth) const noexcept;
    void findRuns (const Block& block, bool songOn) noexcept;
    const std::optional<PatternRun>& runOf (const Block& block, std::int64_t sixteenth) const noexcept;
    void playHits (const Block& block, double swing, const FillSwitch& fill, juce::MidiBuffer& notes) noexcept;
    void show (const Block& block) noexcept;
    void stop (int requestedPattern) noexcept;

    const PatternBank& bank;
    const LiveControls& live;
    double rate = 44100.0;

    // Audio thread only. The 16ths before `switchedAt` still belong to the
    // pattern that played before the last hand-over.
    static constexpr std::int64_t noSwitch = std::numeric_limits<std::int64_t>::min();
    bool running = false;
    int pattern = 0, previousPattern = 0;
    std::int64_t switchedAt = noSwitch;
    double lastQuarters = 0.0;
    std::array<std::int64_t, Drum::numVoices> settledBefore {};
    // The run of each of the block's 16ths, from its first; none where
    // nothing plays (past the end of a song that does not loop).
    std::array<std::optional<PatternRun>, maximumStepsPerBlock> runs {};

    std::atomic<bool> shownRunning { false };
    std::atomic<int> shownPattern { 0 }, shownStep { -1 }, shownEntry { -1 }, shownRepeat { -1 };
    std::atomic<std::int64_t> shownSixteenth { -1 };
};
