#pragma once

#include "seq/PatternBank.h"
#include "ui/StepProperty.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The lane under the grid: one property of every step of the selected row on
// the page shown, chosen by its tabs (VELOCITY, CHANCE, RATCHET, NUDGE,
// CONDITION), a column under each of the grid's columns, and a readout of the
// step it points at.
//
// A click in a column sets the step's value to the height clicked, and a drag
// draws the values across the columns it passes. On CONDITION a click steps
// the condition on to the next in the list (shift: back), the right button
// lists them all, and a drag gives the columns it passes the clicked one's.
//
// Keyboard: left and right move to another step, up and down change its
// value (shift: by 10), page up and page down choose the property, and
// return cycles the step off -> on -> accent -> off as a click on the grid.
class StepLane : public juce::Component
{
public:
    explicit StepLane (PatternBank& patterns);

    void showPattern (int pattern);
    void showRow (int voice);
    void showPage (int page);
    void showProperty (StepProperty property);

    StepProperty shownProperty() const noexcept { return property; }
    int row() const noexcept { return voice; }
    // The step it points at, within the page (0 to 15).
    int cursor() const noexcept { return cursorColumn; }

    // Called after a step has changed.
    std::function<void()> onEdit;

    juce::TextButton& getTab (StepProperty::Kind kind) { return tabs[static_cast<size_t> (kind)]; }

    // Where the column of the step in this column of the page is, in the
    // lane's coordinates.
    juce::Rectangle<int> columnBounds (int column) const;

    // What the right button offers on CONDITION for the step in this column.
    juce::PopupMenu conditionMenu (int column);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    juce::Rectangle<int> body() const;
    int stepIndex (int column) const noexcept;
    Step stepAt (int column) const noexcept;
    void setStep (int column, Step step);
    int valueAtHeight (int y) const noexcept;
    void drawTo (int column, int y);
    void clickCondition (int column, const juce::ModifierKeys& mods);
    void changeValue (int delta);
    void moveCursor (int delta);

    void paintReadout (juce::Graphics& g) const;
    void paintColumn (juce::Graphics& g, int column) const;
    void paintBar (juce::Graphics& g, juce::Rectangle<float> area, const Step& step) const;

    PatternBank& bank;
    StepProperty property { StepProperty::velocity };
    int pattern = 0, voice = 0, page = 0;
    int cursorColumn = 0, lastDrawnColumn = 0;
    bool drawing = false;       // from a press on a column until the button is released
    int drawnCondition = 0;     // what a drag on CONDITION gives the columns it passes
    std::array<juce::TextButton, StepProperty::numKinds> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepLane)
};
