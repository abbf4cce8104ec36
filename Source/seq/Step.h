#pragma once

#include "seq/StepCondition.h"

// One step of a row: off (velocity 0) or on at a velocity, and how it plays:
// its chance, its condition, how many times it plays within its 16th (the
// ratchet) and how far it moves from its place, in 24ths of a 16th (the
// nudge). An off step keeps the rest, for when it is switched on again.
struct Step
{
    static constexpr int onVelocity = 100, accentVelocity = 127, maximumVelocity = 127;
    static constexpr int minimumChance = 1, maximumChance = 100;
    static constexpr int minimumRatchet = 1, maximumRatchet = 4;
    static constexpr int maximumNudge = 12;     // either way
    static constexpr int nudgesPerSixteenth = 24;

    int velocity = 0;
    int chance = maximumChance;     // per cent
    StepCondition condition {};
    int ratchet = minimumRatchet;
    int nudge = 0;

    static constexpr Step off() noexcept { return {}; }
    static constexpr Step on() noexcept { return withVelocity (onVelocity); }
    static constexpr Step accent() noexcept { return withVelocity (accentVelocity); }
    static constexpr Step withVelocity (int velocity) noexcept { return { velocity, maximumChance, {}, minimumRatchet, 0 }; }

    constexpr bool isOn() const noexcept { return velocity > 0; }

    // Everything in its range: what a file or a state must hold.
    constexpr bool isValid() const noexcept
    {
        return velocity >= 0 && velocity <= maximumVelocity
            && chance >= minimumChance && chance <= maximumChance
            && ratchet >= minimumRatchet && ratchet <= maximumRatchet
            && nudge >= -maximumNudge && nudge <= maximumNudge
            && (condition.kind != StepCondition::Kind::cycle || StepCondition::isCycle (condition.a, condition.b));
    }

    // Uses no more than a plain step of old: off, on or accent, always, once, in place.
    constexpr bool isPlain() const noexcept
    {
        return (velocity == 0 || velocity == onVelocity || velocity == accentVelocity)
            && chance == maximumChance && condition == StepCondition::always() && ratchet == minimumRatchet && nudge == 0;
    }

    // off -> on -> accent -> off, as a click on the grid does; a step at
    // another velocity goes on to accent.
    constexpr Step clicked() const noexcept
    {
        auto next = *this;
        next.velocity = velocity == 0 ? onVelocity : velocity == accentVelocity ? 0 : accentVelocity;
        return next;
    }

    constexpr bool operator== (const Step& other) const noexcept
    {
        return velocity == other.velocity && chance == other.chance && condition == other.condition
            && ratchet == other.ratchet && nudge == other.nudge;
    }
    constexpr bool operator!= (const Step& other) const noexcept { return ! (*this == other); }
};
