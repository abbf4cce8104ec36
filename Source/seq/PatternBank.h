#pragma once

#include "dsp/Drum.h"
#include "seq/Step.h"

#include <array>
#include <atomic>
#include <cstdint>

// The sequencer's eight patterns, A to H: each a row of up to 64 steps (16th
// notes) per voice, in voice order, a length of 1 to 64 steps, and a seed for
// the steps' chance. A row plays the pattern's length, or a length of its own.
//
// Every step, length and seed is an atomic of its own: the message thread
// edits them while the audio thread plays, with no lock, and a step changed
// while the pattern plays is heard the next time the pattern reaches it.
class PatternBank
{
public:
    using Step = ::Step;

    static constexpr int numPatterns = 8;
    static constexpr int maxLength = 64;
    static constexpr int defaultLength = 16;
    static constexpr int followsPattern = 0;    // a row length: the pattern's
    static constexpr int maximumSeed = 65535;
    static constexpr int onVelocity = Step::onVelocity;
    static constexpr int accentVelocity = Step::accentVelocity;

    PatternBank() noexcept;

    Step step (int pattern, int voice, int index) const noexcept;
    void setStep (int pattern, int voice, int index, Step value) noexcept;   // its values clamped to their ranges

    // off -> on -> accent -> off, as a click on the grid does.
    void cycleStep (int pattern, int voice, int index) noexcept;

    int length (int pattern) const noexcept;
    void setLength (int pattern, int newLength) noexcept;   // 1 to 64, else ignored

    // A row's own length, 1 to 64, or followsPattern.
    int rowLength (int pattern, int voice) const noexcept;
    void setRowLength (int pattern, int voice, int newLength) noexcept;     // else ignored

    // The steps the row plays before it repeats.
    int playedLength (int pattern, int voice) const noexcept;

    int seed (int pattern) const noexcept;
    void setSeed (int pattern, int newSeed) noexcept;       // 0 to 65535, else ignored

    // How far the pattern's hits can lie from their 16th's place, in quarter
    // notes: bounds that hold every step set since the pattern was last
    // cleared or copied over (they may be wider than its steps need now).
    double earliestOffset (int pattern) const noexcept;
    double latestOffset (int pattern, double swing) const noexcept;

    // Steps off and as new; lengths and seed stay.
    void clear (int pattern) noexcept;
    void copy (int from, int to) noexcept;

    static char patternName (int pattern) noexcept { return static_cast<char> ('A' + pattern); }

private:
    using Row = std::array<std::atomic<std::uint32_t>, maxLength>;
    std::array<std::array<Row, Drum::numVoices>, numPatterns> steps;
    std::array<std::array<std::atomic<int>, Drum::numVoices>, numPatterns> rowLengths;
    std::array<std::atomic<int>, numPatterns> lengths, seeds;
    std::array<std::atomic<int>, numPatterns> leastNudge, mostNudge, mostRatchet;

    void widenBounds (int pattern, Step step) noexcept;
    void resetBounds (int pattern) noexcept;
};
