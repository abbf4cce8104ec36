#pragma once

#include "seq/PatternSet.h"
#include "seq/StepSequencer.h"

#include <juce_core/juce_core.h>

// The app's drum machine: the eight patterns and the step sequencer that
// plays them, as the sequencer panel edits them and the app keeps them
// between runs.
class DrumMachine
{
public:
    DrumMachine() = default;

    PatternBank& patterns() noexcept { return bank; }
    const PatternBank& patterns() const noexcept { return bank; }
    StepSequencer& sequencer() noexcept { return stepSequencer; }
    const StepSequencer& sequencer() const noexcept { return stepSequencer; }

    // The patterns with the tempo and swing, as a pattern file holds them.
    PatternSet snapshot() const;
    void load (const PatternSet& set) noexcept;

    // The patterns, tempo, swing, clock sync switch and selected pattern, kept
    // in the app's settings. Restoring leaves everything as it is when the
    // settings hold none, or a copy that does not read as a pattern file.
    void saveTo (juce::PropertySet& settings) const;
    void restoreFrom (const juce::PropertySet& settings);

private:
    PatternBank bank;
    StepSequencer stepSequencer { bank };
};
