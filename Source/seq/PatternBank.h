#pragma once

#include "dsp/Drum.h"

#include <array>
#include <atomic>
#include <cstdint>

// The sequencer's eight patterns, A to H: each a row of up to 16 steps (16th
// notes) per voice, in voice order, and a length of 1 to 16 steps.
//
// Every step and length is an atomic of its own: the message thread edits them
// while the audio thread plays, with no lock, and a step changed while the
// pattern plays is heard the next time the pattern reaches it.
class PatternBank
{
public:
    enum class Step : std::uint8_t { off, on, accent };

    static constexpr int numPatterns = 8;
    static constexpr int maxLength = 16;
    static constexpr int onVelocity = 100;
    static constexpr int accentVelocity = 127;

    PatternBank() noexcept;

    Step step (int pattern, int voice, int index) const noexcept;
    void setStep (int pattern, int voice, int index, Step value) noexcept;

    // off -> on -> accent -> off, as a click on the grid does.
    void cycleStep (int pattern, int voice, int index) noexcept;

    int length (int pattern) const noexcept;
    void setLength (int pattern, int newLength) noexcept;   // 1 to 16, else ignored

    void clear (int pattern) noexcept;
    void copy (int from, int to) noexcept;

    // The MIDI velocity a step plays at; 0 for a step that is off.
    static int velocityOf (Step value) noexcept;

    static char patternName (int pattern) noexcept { return static_cast<char> ('A' + pattern); }

private:
    using Row = std::array<std::atomic<Step>, maxLength>;
    std::array<std::array<Row, Drum::numVoices>, numPatterns> steps;
    std::array<std::atomic<int>, numPatterns> lengths;
};
