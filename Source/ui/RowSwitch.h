#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A row's small switch named by one letter (M for mute, S for solo): a
// button of the look's shape, narrower than a text button's lettering fits,
// lit in its own colour while on. A click toggles it through onClick.
class RowSwitch : public juce::Button
{
public:
    RowSwitch (const juce::String& letter, juce::Colour onColour);

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    const juce::Colour litColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowSwitch)
};
