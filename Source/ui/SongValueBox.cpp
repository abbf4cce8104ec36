#include "SongValueBox.h"

#include "ui/ArrowGlyph.h"
#include "ui/SequencerLayout.h"
#include "ui/Theme.h"

namespace
{
    constexpr int valuesPerMenuColumn = 8;
    constexpr float corner = 3.0f;
}

SongValueBox::SongValueBox (int lowest, int highest, std::function<juce::String (int)> text)
    : minimum (lowest), maximum (highest), textOf (std::move (text))
{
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
    const auto safeThis = juce::Component::SafePointer<SongValueBox> (this);
    for (int each = minimum; each <= maximum; ++each)
    {
        menu.addItem (textOf (each), value.has_value(), each == value, [safeThis, each]
        {
            if (safeThis != nullptr)
                safeThis->choose (each);
        });
        if ((each - minimum + 1) % valuesPerMenuColumn == 0 && each < maximum)
            menu.addColumnBreak();
    }
    return menu;
}

void SongValueBox::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    const auto area = getLocalBounds().toFloat();
    constexpr auto arrowWidth = static_cast<float> (SequencerLayout::lengthArrowWidth);
    const bool editable = value.has_value();

    g.setColour (editable && isMouseOver() ? theme.track : theme.surface);
    g.fillRoundedRectangle (area, corner);

    g.setColour (editable ? theme.textFaint : theme.outline);
    ArrowGlyph::paint (g, area.withWidth (arrowWidth), false);
    ArrowGlyph::paint (g, area.withTrimmedLeft (area.getWidth() - arrowWidth), true);

    g.setColour (editable ? theme.accent : theme.outline);
    g.setFont (osk::ui::monoFont (theme.labelSize, true));
    g.drawText (editable ? textOf (*value) : juce::String ("-"), area.reduced (arrowWidth - 2.0f, 0.0f), juce::Justification::centred);
}

void SongValueBox::mouseUp (const juce::MouseEvent& event)
{
    if (! value.has_value() || ! getLocalBounds().contains (event.getPosition()))
        return;

    if (event.x < SequencerLayout::lengthArrowWidth)
        stepBy (-1);
    else if (event.x >= getWidth() - SequencerLayout::lengthArrowWidth)
        stepBy (1);
    else
        valueMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
}

void SongValueBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY != 0.0f)
        stepBy (wheel.deltaY > 0.0f ? 1 : -1);
}
