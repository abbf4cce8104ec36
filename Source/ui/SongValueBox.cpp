/*
 * Shows a value that its owner holds and passes on requests to change it. Clicks, the wheel and
 * the menu all end in choose(), which reports through onChoose but leaves the shown value alone
 * until the owner calls showValue().
 */
#include "SongValueBox.h"

#include "ui/StepperBox.h"
#include "ui/Theme.h"

SongValueBox::SongValueBox (int lowest, int highest, std::function<juce::String (int)> text)
    : minimum (lowest), maximum (highest), textOf (std::move (text))
{
    // paint() looks at isMouseOver(), so the box has to be redrawn when the mouse enters or
    // leaves.
    setRepaintsOnMouseActivity (true);
}

void SongValueBox::showValue (std::optional<int> newValue)
{
    if (newValue != value)
    {
        value = newValue;
        repaint();
    }
}

void SongValueBox::choose (int newValue)
{
    // Steps stop at the ends rather than wrap: at the maximum, a step up asks for maximum + 1 and
    // is dropped.
    if (! value.has_value() || newValue == *value || newValue < minimum || newValue > maximum)
        return;
    if (onChoose)
        onChoose (newValue);
}

void SongValueBox::stepBy (int delta)
{
    if (value.has_value())
        choose (*value + delta);
}

juce::PopupMenu SongValueBox::valueMenu()
{
    juce::PopupMenu menu;
    // The menu is shown asynchronously and may outlast the box, so its callback checks that the
    // box still exists.
    const auto safeThis = juce::Component::SafePointer<SongValueBox> (this);
    StepperBox::addValues (menu, minimum, maximum, value, value.has_value(), textOf, [safeThis] (int each)
    {
        if (safeThis != nullptr)
            safeThis->choose (each);
    });
    return menu;
}

void SongValueBox::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    const bool editable = value.has_value();
    StepperBox::paint (g, getLocalBounds().toFloat(),
                       { editable && isMouseOver() ? theme.track : theme.surface, editable ? theme.textFaint : theme.outline,
                         editable ? theme.accent : theme.outline },
                       editable ? textOf (*value) : juce::String ("-"));
}

void SongValueBox::mouseUp (const juce::MouseEvent& event)
{
    // Letting go outside the box cancels the click.
    if (! value.has_value() || ! getLocalBounds().contains (event.getPosition()))
        return;

    if (const int step = StepperBox::stepAt (event.x, getWidth()); step != 0)
        stepBy (step);
    else
        valueMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

void SongValueBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (const int step = StepperBox::wheelStep (wheel); step != 0)
        stepBy (step);
}
