#pragma once

#include "seq/PatternBank.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A row's length, beside its name: the length the row plays, dim while it
// follows the pattern's and bright while it is the row's own. A click on the
// left or right end steps it down or up by one, dragging up or down (or the
// wheel) moves it further, and a click on the number lists every length and
// "follows the pattern" to choose from. Any other length than the list's
// "follows the pattern" is the row's own, even when it equals the pattern's.
class RowLengthBox : public juce::Component
{
public:
    RowLengthBox (PatternBank& patterns, int voice);

    void showPattern (int pattern);

    // Called after the row's length has changed.
    std::function<void()> onEdit;

    // What a click on the number offers.
    juce::PopupMenu lengthMenu();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    void setRowLength (int length);
    void stepBy (int delta);
    bool follows() const noexcept;

    PatternBank& bank;
    const int voice;
    int pattern = 0;
    int lengthAtMouseDown = 0;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowLengthBox)
};
