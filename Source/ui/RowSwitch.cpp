/*
 * Paints a lettered toggle through the look-and-feel's button background; the toggle state, which
 * the owner sets, picks the colours.
 */
#include "RowSwitch.h"

#include "ui/Theme.h"

RowSwitch::RowSwitch (const juce::String& letter, juce::Colour onColour)
    : juce::Button (letter), litColour (onColour)
{
    // Clicking the switch leaves keyboard focus where it was.
    setWantsKeyboardFocus (false);
}

void RowSwitch::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto& theme = osk::ui::mutableTheme();
    const bool on = getToggleState();
    getLookAndFeel().drawButtonBackground (g, *this, on ? litColour : theme.panel, isHighlighted, isDown);

    // The letter turns to the background colour while lit, to stand out from the bright fill.
    g.setColour (on ? theme.background : theme.textDim);
    g.setFont (osk::ui::monoFont (theme.labelSize, true));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred);
}
