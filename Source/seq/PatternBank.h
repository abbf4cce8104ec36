#pragma once

#include "dsp/Drum.h"
#include "seq/Song.h"
#include "seq/Step.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The sequencer's eight patterns, A to H: each a row of up to 64 steps (16th
// notes) per voice, in voice order, a length of 1 to 64 steps, and a seed for
// the steps' chance. A row plays the pattern's length, or a length of its own.
// With them, the song that chains them.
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

    // Read on the audio thread for every step it plays, so inline.
    Step step (int pattern, int voice, int index) const noexcept
    {
        return unpacked (steps[static_cast<std::size_t> (pattern)][static_cast<std::size_t> (voice)][static_cast<std::size_t> (index)]
                             .load (std::memory_order_relaxed));
    }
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
    static juce::String patternLabel (int pattern) { return juce::String::charToString (static_cast<juce::juce_wchar> (patternName (pattern))); }

    Song& song() noexcept { return chain; }
    const Song& song() const noexcept { return chain; }

private:
    using Row = std::array<std::atomic<std::uint32_t>, maxLength>;
    std::array<std::array<Row, Drum::numVoices>, numPatterns> steps;
    std::array<std::array<std::atomic<int>, Drum::numVoices>, numPatterns> rowLengths;
    std::array<std::atomic<int>, numPatterns> lengths, seeds;
    std::array<std::atomic<int>, numPatterns> leastNudge, mostNudge, mostRatchet;
    Song chain;

    // A step in one word, so that it is read and written whole without a
    // lock: bits 0-6 velocity, 7-13 chance, 14-15 condition kind, 16-19 A,
    // 20-23 B, 24-25 ratchet - 1, 26-30 nudge + 12.
    static std::uint32_t packed (Step step) noexcept;
    static Step unpacked (std::uint32_t word) noexcept
    {
        const auto bits = [word] (int shift, std::uint32_t mask) { return static_cast<int> ((word >> shift) & mask); };
        Step step;
        step.velocity = bits (0, 0x7f);
        step.chance = bits (7, 0x7f);
        step.condition = { static_cast<StepCondition::Kind> (bits (14, 0x3)), bits (16, 0xf), bits (20, 0xf) };
        step.ratchet = bits (24, 0x3) + 1;
        step.nudge = bits (26, 0x1f) - Step::maximumNudge;
        return step;
    }

    void widenBounds (int pattern, Step step) noexcept;
    void resetBounds (int pattern) noexcept;
};
