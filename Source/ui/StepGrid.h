#pragma once

#include "seq/PatternBank.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The steps of one pattern, a page of 16 at a time: a row per voice, in voice
// order, and a column per step. A click cycles a step off -> on -> accent ->
// off. A step's velocity shows as its brightness and what more it holds as
// small marks (StepLook); steps past a row's played length are dimmed, and
// each row's playing step is lit.
class StepGrid : public juce::Component
{
public:
    explicit StepGrid (PatternBank& patterns);

    void showPattern (int pattern);
    void showPage (int page);

    // The 16th playing, counted from the start; each row plays its step of
    // it modulo its played length. -1: none.
    void showPlayingSixteenth (std::int64_t sixteenth);

    // Called after a click has changed a step.
    std::function<void()> onEdit;

    // Where the cell of the step in this column of the page is, in the grid's
    // coordinates.
    juce::Rectangle<int> cellBounds (int voice, int column) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    int stepIndex (int column) const noexcept;
    bool isPlaying (int voice, int index) const noexcept;
    void paintCell (juce::Graphics& g, int voice, int column) const;

    PatternBank& bank;
    int pattern = 0, page = 0;
    std::int64_t playingSixteenth = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepGrid)
};
