/*
 * Keeps the patterns' steps, lengths and seeds in separate atomics, with each step packed into one
 * word. Edits go through setStep, which clamps the step and widens the pattern's nudge and ratchet
 * bounds before storing the word; clear and copy are built on it and then tighten the bounds
 * again. earliestOffset and latestOffset turn those bounds into quarter notes, so a caller learns
 * how far hits can stray from their 16th without scanning the steps. The setters for lengths and
 * seeds ignore a value out of range and keep the old one.
 */
#include "PatternBank.h"

#include "seq/StepHits.h"

#include <algorithm>
#include <cstddef>

using std::size_t;

std::uint32_t PatternBank::packed (Step step) noexcept
{
    // Clamping keeps a value from spilling into its neighbour's bits. Ratchet and nudge are
    // shifted to start at 0: ratchet 2 is stored as 1, and nudge -3 as 9, which unpacked turns
    // back into -3.
    const auto field = [] (int value, int low, int high) { return static_cast<std::uint32_t> (std::clamp (value, low, high)); };
    // A cycle whose two numbers isCycle refuses becomes the condition that holds always, so no
    // such cycle is stored.
    const auto condition = step.condition.kind == StepCondition::Kind::cycle && ! StepCondition::isCycle (step.condition.a, step.condition.b)
                               ? StepCondition::always() : step.condition;
    return field (step.velocity, 0, Step::maximumVelocity)
         | field (step.chance, Step::minimumChance, Step::maximumChance) << 7
         | static_cast<std::uint32_t> (condition.kind) << 14
         | static_cast<std::uint32_t> (condition.a) << 16
         | static_cast<std::uint32_t> (condition.b) << 20
         | field (step.ratchet - 1, 0, Step::maximumRatchet - 1) << 24
         | field (step.nudge + Step::maximumNudge, 0, 2 * Step::maximumNudge) << 26;
}

PatternBank::PatternBank() noexcept
{
    for (int pattern = 0; pattern < numPatterns; ++pattern)
    {
        // The bounds need values before clear runs, because its setStep calls compare against
        // them. Length, seed and row lengths are set here since clear leaves them alone.
        leastNudge[static_cast<size_t> (pattern)].store (0);
        mostNudge[static_cast<size_t> (pattern)].store (0);
        mostRatchet[static_cast<size_t> (pattern)].store (Step::minimumRatchet);
        clear (pattern);
        lengths[static_cast<size_t> (pattern)].store (defaultLength);
        seeds[static_cast<size_t> (pattern)].store (0);
        for (auto& rowLength : rowLengths[static_cast<size_t> (pattern)])
            rowLength.store (followsPattern);
    }
}

// The bounds widen before the step is stored, so that the audio thread never
// sees a step beyond them.
void PatternBank::setStep (int pattern, int voice, int index, Step value) noexcept
{
    // Packing and unpacking first gives the bounds the clamped step, as step() will return it: a
    // nudge of 40 widens them to 12 only.
    widenBounds (pattern, unpacked (packed (value)));
    steps[static_cast<size_t> (pattern)][static_cast<size_t> (voice)][static_cast<size_t> (index)].store (packed (value), std::memory_order_relaxed);
}

void PatternBank::cycleStep (int pattern, int voice, int index) noexcept
{
    // A read and a separate store, so an edit from another thread between the two would be
    // overwritten.
    setStep (pattern, voice, index, step (pattern, voice, index).clicked());
}

int PatternBank::length (int pattern) const noexcept
{
    return lengths[static_cast<size_t> (pattern)].load (std::memory_order_relaxed);
}

void PatternBank::setLength (int pattern, int newLength) noexcept
{
    // A stored length is therefore never 0.
    if (newLength >= 1 && newLength <= maxLength)
        lengths[static_cast<size_t> (pattern)].store (newLength, std::memory_order_relaxed);
}

int PatternBank::rowLength (int pattern, int voice) const noexcept
{
    return rowLengths[static_cast<size_t> (pattern)][static_cast<size_t> (voice)].load (std::memory_order_relaxed);
}

void PatternBank::setRowLength (int pattern, int voice, int newLength) noexcept
{
    // 0 passes here, unlike in setLength, as it makes the row follow the pattern.
    if (newLength >= followsPattern && newLength <= maxLength)
        rowLengths[static_cast<size_t> (pattern)][static_cast<size_t> (voice)].store (newLength, std::memory_order_relaxed);
}

int PatternBank::playedLength (int pattern, int voice) const noexcept
{
    // Read once, so the value tested is the value returned. In a pattern of 16, a row length of 12
    // gives 12 and one of 0 gives 16.
    const int own = rowLength (pattern, voice);
    return own == followsPattern ? length (pattern) : own;
}

int PatternBank::seed (int pattern) const noexcept
{
    return seeds[static_cast<size_t> (pattern)].load (std::memory_order_relaxed);
}

void PatternBank::setSeed (int pattern, int newSeed) noexcept
{
    if (newSeed >= 0 && newSeed <= maximumSeed)
        seeds[static_cast<size_t> (pattern)].store (newSeed, std::memory_order_relaxed);
}

void PatternBank::clear (int pattern) noexcept
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        for (int index = 0; index < maxLength; ++index)
            setStep (pattern, voice, index, Step::off());
    // Storing the empty steps can only widen the bounds, so they are recomputed once all are off.
    resetBounds (pattern);
}

double PatternBank::earliestOffset (int pattern) const noexcept
{
    // The least nudge starts from 0 and only goes down, so a pattern without early steps gives 0.
    return leastNudge[static_cast<size_t> (pattern)].load (std::memory_order_relaxed) * StepHits::quartersPerNudge;
}

double PatternBank::latestOffset (int pattern, double swing) const noexcept
{
    // Adds the swing delay of an odd 16th, the latest nudge and the place of the last ratchet hit,
    // which for ratchet 4 is three quarters of a 16th. The three may come from different steps, so
    // the sum can exceed what any one step reaches. One load serves both uses of the ratchet.
    const int ratchet = mostRatchet[static_cast<size_t> (pattern)].load (std::memory_order_relaxed);
    return Swing::delay (1, swing, StepHits::quartersPerSixteenth)
         + mostNudge[static_cast<size_t> (pattern)].load (std::memory_order_relaxed) * StepHits::quartersPerNudge
         + StepHits::quartersPerSixteenth * (ratchet - 1) / ratchet;
}

void PatternBank::widenBounds (int pattern, Step step) noexcept
{
    // Moves outwards only: when a step with nudge 5 is set back to 0, the bound stays at 5 until
    // the pattern is cleared or copied over.
    const auto p = static_cast<size_t> (pattern);
    if (step.nudge < leastNudge[p].load (std::memory_order_relaxed))
        leastNudge[p].store (step.nudge, std::memory_order_relaxed);
    if (step.nudge > mostNudge[p].load (std::memory_order_relaxed))
        mostNudge[p].store (step.nudge, std::memory_order_relaxed);
    if (step.ratchet > mostRatchet[p].load (std::memory_order_relaxed))
        mostRatchet[p].store (step.ratchet, std::memory_order_relaxed);
}

// As tight as the steps the pattern holds now allow.
void PatternBank::resetBounds (int pattern) noexcept
{
    const auto p = static_cast<size_t> (pattern);
    // Gathered in locals and stored at the end, so a reader never meets a half-finished scan.
    // Starting from 0 keeps the unnudged place within the bounds.
    int least = 0, most = 0, ratchet = Step::minimumRatchet;
    for (int voice = 0; voice < Drum::numVoices; ++voice)
        for (int index = 0; index < maxLength; ++index)
        {
            const auto held = step (pattern, voice, index);
            least = std::min (least, held.nudge);
            most = std::max (most, held.nudge);
            ratchet = std::max (ratchet, held.ratchet);
        }
    leastNudge[p].store (least, std::memory_order_relaxed);
    mostNudge[p].store (most, std::memory_order_relaxed);
    mostRatchet[p].store (ratchet, std::memory_order_relaxed);
}

void PatternBank::copy (int from, int to) noexcept
{
    for (int voice = 0; voice < Drum::numVoices; ++voice)
    {
        for (int index = 0; index < maxLength; ++index)
            setStep (to, voice, index, step (from, voice, index));
        setRowLength (to, voice, rowLength (from, voice));
    }
    setLength (to, length (from));
    setSeed (to, seed (from));
    // Comes last: until every step is replaced, the bounds must also cover the target's old ones.
    resetBounds (to);
}
