#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// What the small boxes whose ends step a value down and up, and whose middle
// shows it and opens a menu of every value, share (a row's length, a song
// entry's pattern and repeats): their look, what a click or the wheel does,
// and the menu.
namespace StepperBox
{
    struct Look
    {
        juce::Colour fill, arrows, text;
    };

    void paint (juce::Graphics& g, juce::Rectangle<float> area, const Look& look, const juce::String& text);

    // What a click at x in a box `width` wide does: -1 steps down, 1 steps
    // up, 0 opens the menu.
    int stepAt (int x, int width) noexcept;

    // -1, 1, or 0 for a wheel that moved only sideways.
    int wheelStep (const juce::MouseWheelDetails& wheel) noexcept;

    // The values from lowest to highest in columns of eight, the current one
    // ticked; a pick calls `choose` with it.
    void addValues (juce::PopupMenu& menu, int lowest, int highest, std::optional<int> current, bool enabled,
                    const std::function<juce::String (int)>& text, const std::function<void (int)>& choose);
}
