/*
 * Maps between the fields of a step and the one whole number by which the lane shows and edits
 * them. valueOf reads that number, withValue clamps a new one and returns a changed copy of the
 * step, and describe and abbreviate make text of it. A condition is not a number, so placeOf and
 * conditionAt translate it through its place in a list. Both have to walk the A:B pairs in the
 * same order, or a pair would be read as one and set as another.
 */
#include "StepProperty.h"

#include <algorithm>

namespace
{
    // The A:B pairs, B from 2 to 8 and A from 1 to B, come after "always".
    constexpr int numCyclePairs = [] {
        // There are B pairs for each B, so the count is 2 + 3 + ... + 8 = 35, which puts fill at
        // place 36 and withoutFill at 37.
        int count = 0;
        for (int b = StepCondition::minimumCycles; b <= StepCondition::maximumCycles; ++b)
            count += b;
        return count;
    }();
    constexpr int fillPlace = 1 + numCyclePairs;
    constexpr int withoutFillPlace = fillPlace + 1;

    int placeOf (StepCondition condition) noexcept
    {
        switch (condition.kind)
        {
            case StepCondition::Kind::fill:         return fillPlace;
            case StepCondition::Kind::withoutFill:  return withoutFillPlace;
            case StepCondition::Kind::always:       return 0;
            case StepCondition::Kind::cycle:        break;
        }

        // Skips the pairs of every smaller B, then counts A from 1: for 3:4 the place is 1 + 2 + 3
        // = 6, and 6 + 3 - 1 = 8.
        int place = 1;
        for (int b = StepCondition::minimumCycles; b < condition.b; ++b)
            place += b;
        return place + condition.a - 1;
    }

    StepCondition conditionAt (int place) noexcept
    {
        if (place == fillPlace)
            return StepCondition::fill();
        if (place == withoutFillPlace)
            return StepCondition::withoutFill();

        // `first` is the place of 1:b. Place 8 is past the pairs of 2 (from 1) and of 3 (from 3)
        // and falls among those of 4 (from 6), as 8 - 6 + 1 = 3, so 3:4. The loop has to add b to
        // `first` before b itself goes up.
        int first = 1;
        for (int b = StepCondition::minimumCycles; b <= StepCondition::maximumCycles; first += b, ++b)
            if (place < first + b)
                return StepCondition::cycle (place - first + 1, b);
        return StepCondition::always();
    }

    juce::String conditionName (int place)
    {
        const auto condition = conditionAt (place);
        switch (condition.kind)
        {
            case StepCondition::Kind::fill:         return "FILL";
            case StepCondition::Kind::withoutFill:  return "!FILL";
            case StepCondition::Kind::cycle:        return juce::String (condition.a) + ":" + juce::String (condition.b);
            case StepCondition::Kind::always:       break;
        }
        return "ALWAYS";
    }

    juce::String signedNumber (int value)
    {
        // Only a plus has to be added: a negative number brings its own sign, and 0 stays bare.
        return (value > 0 ? "+" : "") + juce::String (value);
    }
}

juce::String StepProperty::name() const
{
    // The switches on the kind have no default, so a compiler can warn when a new kind is left
    // out; velocity breaks out to the return at the end.
    switch (kind)
    {
        case chance:    return "CHANCE";
        case ratchet:   return "RATCHET";
        case nudge:     return "NUDGE";
        case condition: return "CONDITION";
        case velocity:  break;
    }
    return "VELOCITY";
}

int StepProperty::minimum() const noexcept
{
    switch (kind)
    {
        case chance:    return Step::minimumChance;
        case ratchet:   return Step::minimumRatchet;
        case nudge:     return -Step::maximumNudge;
        case condition: return 0;
        case velocity:  break;
    }
    return 1;
}

int StepProperty::maximum() const noexcept
{
    switch (kind)
    {
        case chance:    return Step::maximumChance;
        case ratchet:   return Step::maximumRatchet;
        case nudge:     return Step::maximumNudge;
        // The last place in the list, which moves along if the range of cycles changes.
        case condition: return withoutFillPlace;
        case velocity:  break;
    }
    return Step::maximumVelocity;
}

// For an off step's velocity this is 0, one below minimum(), so callers can't take the result to
// be within the range.
int StepProperty::valueOf (const Step& step) const noexcept
{
    switch (kind)
    {
        case chance:    return step.chance;
        case ratchet:   return step.ratchet;
        case nudge:     return step.nudge;
        case condition: return placeOf (step.condition);
        case velocity:  break;
    }
    return step.velocity;
}

Step StepProperty::withValue (Step step, int value) const noexcept
{
    // Callers may pass a value beyond either end, such as a sum with a delta; a velocity of 0 or
    // less becomes 1.
    value = std::clamp (value, minimum(), maximum());
    switch (kind)
    {
        case chance:    step.chance = value; break;
        case ratchet:   step.ratchet = value; break;
        case nudge:     step.nudge = value; break;
        case condition: step.condition = conditionAt (value); break;
        case velocity:  step.velocity = value; break;
    }
    return step;
}

juce::String StepProperty::describe (int value) const
{
    switch (kind)
    {
        case chance:    return juce::String (value) + " %";
        case ratchet:   return "x" + juce::String (value);
        case nudge:     return signedNumber (value);
        case condition: return conditionName (value);
        case velocity:  break;
    }
    return value == 0 ? juce::String ("OFF") : juce::String (value);
}

juce::String StepProperty::abbreviate (int value) const
{
    if (kind != condition)
        return describe (value);
    return value == 0 ? juce::String ("-") : value == fillPlace ? juce::String ("F")
         : value == withoutFillPlace ? juce::String ("!F") : conditionName (value);
}
