#pragma once

#include "seq/Step.h"

#include <juce_core/juce_core.h>

// One property of a step as the lane shows and sets it: a whole number in a
// range of its own. The condition's number is its place in the list a click
// steps through: always, the A:B pairs (1:2, 2:2, 1:3 ... 8:8), FILL, !FILL.
class StepProperty
{
public:
    enum Kind { velocity, chance, ratchet, nudge, condition };
    static constexpr int numKinds = 5;

    explicit constexpr StepProperty (Kind propertyKind) noexcept : kind (propertyKind) {}
    static StepProperty at (int index) noexcept { return StepProperty (static_cast<Kind> (index)); }

    Kind getKind() const noexcept { return kind; }

    // Its tab's label.
    juce::String name() const;

    // The numbers it takes, the first and the last; a step's velocity set in
    // the lane is at least 1 (the grid switches steps off).
    int minimum() const noexcept;
    int maximum() const noexcept;

    // The velocity of an off step is 0; every other property keeps its value.
    int valueOf (const Step& step) const noexcept;
    // The step with the value (kept to the range) set.
    Step withValue (Step step, int value) const noexcept;

    // The value as the readout shows it ("OFF", "100", "50 %", "x3", "+4",
    // "ALWAYS", "1:2", "FILL", "!FILL"), and as short as a column of the lane
    // holds it: a condition's "-", "1:2", "F" and "!F".
    juce::String describe (int value) const;
    juce::String abbreviate (int value) const;

    bool operator== (StepProperty other) const noexcept { return kind == other.kind; }
    bool operator!= (StepProperty other) const noexcept { return kind != other.kind; }

private:
    Kind kind;
};
