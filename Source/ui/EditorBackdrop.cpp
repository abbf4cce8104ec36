/*
 * Paints a flat background, a round glow and three lines of header text, reading colours and sizes
 * from the theme at each paint. The glow is centred on the header width given to the constructor,
 * not on the component's own width.
 */
#include "EditorBackdrop.h"

#include "Theme.h"

namespace
{
    constexpr juce::uint8 glowAlpha = 0x1A;
    constexpr float glowCentreY = 120.0f;
    constexpr float glowRadius = 300.0f;
}

EditorBackdrop::EditorBackdrop (int headerWidthToUse)
    : headerWidth (headerWidthToUse)
{
    // An opaque component must cover its whole area, as JUCE does not draw what lies behind it;
    // fillAll in paint keeps that promise.
    setOpaque (true);
}

void EditorBackdrop::paint (juce::Graphics& g)
{
    const auto& theme = osk::ui::mutableTheme();
    const float centreX = static_cast<float> (headerWidth) / 2.0f;

    g.fillAll (theme.background);

    g.setGradientFill (juce::ColourGradient (theme.secondary.withAlpha (glowAlpha), centreX, glowCentreY,
                                             theme.background.withAlpha (static_cast<juce::uint8> (0)), centreX, glowCentreY + glowRadius,
                                             true));
    // Beyond its radius the gradient is fully transparent: fill only the square around it.
    const auto glowArea = juce::Rectangle<float> (2.0f * glowRadius, 2.0f * glowRadius).withCentre ({ centreX, glowCentreY });
    // The square spans 120 - 300 = -180 to 420 vertically, so the intersection cuts off the part
    // above the component.
    g.fillRect (getLocalBounds().getIntersection (glowArea.getSmallestIntegerContainer()));

    const auto drawHeaderText = [&g] (const juce::String& text, juce::Colour colour, const juce::Font& font, juce::Rectangle<int> box)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::left, true);
    };

    drawHeaderText ("OSK", theme.accent, osk::ui::monoFont (theme.smallSize + 1.0f, true), { 20, 16, 60, 14 });
    drawHeaderText ("ZABRO", theme.text, osk::ui::sansFont (theme.titleSize, true), { 20, 28, 420, 30 });
    drawHeaderText ("Analog drum machine", theme.textFaint, osk::ui::sansFont (theme.smallSize + 1.0f, false), { 20, 58, 420, 16 });
}
