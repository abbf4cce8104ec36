#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// One value of the song's selected entry, its pattern or its repeats, in a
// box like a row's length: a click on its left or right end steps it down or
// up by one within its range, the wheel steps it too, and a click on the
// value lists every value to choose from. Dim and deaf to the mouse while no
// entry is selected.
class SongValueBox : public juce::Component
{
public:
    SongValueBox (int minimum, int maximum, std::function<juce::String (int)> textOf);

    // The selected entry's value; none while the song has no entry.
    void showValue (std::optional<int> value);
    std::optional<int> shownValue() const noexcept { return value; }

    // Called with the value chosen, within the range and other than the one shown.
    std::function<void (int)> onChoose;

    // What a click on the value offers.
    juce::PopupMenu valueMenu();

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    void choose (int newValue);
    void stepBy (int delta);

    const int minimum, maximum;
    const std::function<juce::String (int)> textOf;
    std::optional<int> value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongValueBox)
};
