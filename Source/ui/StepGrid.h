#pragma once

#include "seq/PatternBank.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The grid of one pattern: a row per voice, in voice order, and a column per
// step. A click cycles a step off -> on -> accent -> off. Steps past the
// pattern's length are dimmed and the step playing is lit.
class StepGrid : public juce::Component
{
public:
    static constexpr int labelWidth = 64;

    explicit StepGrid (PatternBank& patterns);

    void showPattern (int pattern);
    void showPlayingStep (int step);   // -1: none

    // Called after a click has changed a step.
    std::function<void()> onEdit;

    // Where the step's cell is, in the grid's coordinates.
    juce::Rectangle<int> cellBounds (int voice, int index) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    int columnLeft (int index) const;
    float cellWidth() const;
    float rowHeight() const;
    juce::Colour cellColour (PatternBank::Step step, bool inPattern) const;

    PatternBank& bank;
    int pattern = 0;
    int playingStep = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepGrid)
};
