/*
 * Keeps the step grid and the pattern lengths in atomics, read and written one at a time with
 * relaxed order. Nothing ties one step to the next, so a thread that plays during clear() or
 * copy() may meet some steps old and some new. Pattern, voice and index go straight into the
 * arrays, so callers must keep them in range.
 */
#include "PatternBank.h"

#include <cstddef>

using std::size_t;

PatternBank::PatternBank() noexcept
{
    for (int pattern = 0; pattern < numPatterns; ++pattern)
    {
        clear (pattern);
        lengths[static_cast<size_t> (pattern)].store (maxLength);
    }
}

PatternBank::Step PatternBank::step (int pattern, int voice, int index) const noexcept
{
    return steps[static_cast<size_t> (pattern)][static_cast<size_t> (voice)][static_cast<size_t> (index)].load (std::memory_order_relaxed);
}

void PatternBank::setStep (int pattern, int voice, int index, Step value) noexcept
{
    steps[static_cast<size_t> (pattern)][static_cast<size_t> (voice)][static_cast<size_t> (index)].store (value, std::memory_order_relaxed);
}

void PatternBank::cycleStep (int pattern, int voice, int index) noexcept
{
    const auto next = [] (Step value)
    {
        switch (value)
        {
            case Step::off:    return Step::on;
            case Step::on:     return Step::accent;
            case Step::accent: return Step::off;
        }
        return Step::off;
    };
    // The read and the write are separate operations, so this relies on one thread doing the
    // editing.
    setStep (pattern, voice, index, next (step (pattern, voice, index)));
}

int PatternBank::length (int pattern) const noexcept
{
    return lengths[static_cast<size_t> (pattern)].load (std::memory_order_relaxed);
}

void PatternBank::setLength (int pattern, int newLength) noexcept
{
    // Keeps each length at 1 or more, which the host's sequencer needs because it takes a
    // remainder by it.
    if (newLength >= 1 && newLength <= maxLength)
        lengths[static_cast<size_t> (pattern)].store (newLength, std::memory_order_relaxed);
}

void PatternBank::clear (int pattern) noexcept
{
    // The length stays as it is; only the steps go.
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        for (int index = 0; index < maxLength; ++index)
            setStep (pattern, voice, index, Step::off);
}

void PatternBank::copy (int from, int to) noexcept
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        for (int index = 0; index < maxLength; ++index)
            setStep (to, voice, index, step (from, voice, index));
    setLength (to, length (from));
}

int PatternBank::velocityOf (Step value) noexcept
{
    switch (value)
    {
        case Step::off:    return 0;
        case Step::on:     return onVelocity;
        case Step::accent: return accentVelocity;
    }
    return 0;
}
