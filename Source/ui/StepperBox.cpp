/*
 * Draws a stepper box and turns clicks, wheel moves and menu picks into steps or values. It keeps
 * no state: the caller holds the value and applies what comes back.
 */
#include "StepperBox.h"

#include "ui/ArrowGlyph.h"
#include "ui/SequencerLayout.h"
#include "ui/Theme.h"

namespace
{
    constexpr int valuesPerMenuColumn = 8;
    constexpr float corner = 3.0f;
}

void StepperBox::paint (juce::Graphics& g, juce::Rectangle<float> area, const Look& look, const juce::String& text)
{
    constexpr auto arrowWidth = static_cast<float> (SequencerLayout::lengthArrowWidth);
    g.setColour (look.fill);
    g.fillRoundedRectangle (area, corner);

    g.setColour (look.arrows);
    ArrowGlyph::paint (g, area.withWidth (arrowWidth), false);
    ArrowGlyph::paint (g, area.withTrimmedLeft (area.getWidth() - arrowWidth), true);

    g.setColour (look.text);
    g.setFont (osk::ui::monoFont (osk::ui::mutableTheme().labelSize, true));
    g.drawText (text, area.reduced (arrowWidth - 2.0f, 0.0f), juce::Justification::centred);
}

int StepperBox::stepAt (int x, int width) noexcept
{
    // The left arrow is tested first, so it wins where a narrow box makes the two overlap.
    if (x < SequencerLayout::lengthArrowWidth)
        return -1;
    return x >= width - SequencerLayout::lengthArrowWidth ? 1 : 0;
}

int StepperBox::wheelStep (const juce::MouseWheelDetails& wheel) noexcept
{
    if (wheel.deltaY == 0.0f)
        return 0;
    // Only the direction counts, so a fast wheel move still steps by one.
    return wheel.deltaY > 0.0f ? 1 : -1;
}

void StepperBox::addValues (juce::PopupMenu& menu, int lowest, int highest, std::optional<int> current, bool enabled,
                            const std::function<juce::String (int)>& text, const std::function<void (int)>& choose)
{
    for (int each = lowest; each <= highest; ++each)
    {
        // The item runs after this function has returned, so it holds copies of `choose` and the
        // value. With no current value nothing is ticked.
        menu.addItem (text (each), enabled, each == current, [choose, each] { choose (each); });
        // From 1 to 16 there is a break after 8 but none after 16, which would open an empty
        // column.
        if ((each - lowest + 1) % valuesPerMenuColumn == 0 && each < highest)
            menu.addColumnBreak();
    }
}
