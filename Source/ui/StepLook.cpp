/*
 * Turns a step's values into the colour of its grid cell and the marks drawn over it. The colour
 * depends on the velocity alone, and paintMarks asks for that same colour to choose dark or light
 * ink, so the contrast holds only on a cell painted with fill(). The ink is set once, before the
 * helpers run, as they draw with whatever colour the Graphics holds.
 */
#include "StepLook.h"

#include "ui/Theme.h"

namespace
{
    constexpr float lowestOnShare = 0.25f;     // of the on colour over the track, at velocity 1
    constexpr float markAlpha = 0.85f;
    constexpr float brightCell = 0.4f;          // perceived brightness above which marks are dark
    constexpr float markInset = 2.5f;
    constexpr float chanceRingRadius = 2.5f;
    constexpr float conditionCorner = 6.0f;
    constexpr float ratchetDot = 2.0f;
    constexpr float nudgeBarHeight = 2.0f;

    void paintChance (juce::Graphics& g, juce::Rectangle<float> cell)
    {
        const auto centre = cell.getTopLeft().translated (markInset + chanceRingRadius, markInset + chanceRingRadius);
        g.drawEllipse (juce::Rectangle<float> (2.0f * chanceRingRadius, 2.0f * chanceRingRadius).withCentre (centre), 1.2f);
    }

    void paintCondition (juce::Graphics& g, juce::Rectangle<float> cell)
    {
        juce::Path corner;
        const auto tip = cell.getTopRight().translated (-markInset + 0.5f, markInset - 0.5f);
        corner.addTriangle (tip, tip.translated (-conditionCorner, 0.0f), tip.translated (0.0f, conditionCorner));
        g.fillPath (corner);
    }

    void paintRatchet (juce::Graphics& g, juce::Rectangle<float> cell, int hits)
    {
        // The gaps are as wide as the dots: four hits take 4 * 2 + 3 * 2 = 14, so the row starts 7
        // left of the centre and moves on by 4 a dot.
        const float spacing = 2.0f * ratchetDot;
        const float width = static_cast<float> (hits) * ratchetDot + static_cast<float> (hits - 1) * (spacing - ratchetDot);
        float x = cell.getCentreX() - width / 2.0f;
        const float y = cell.getBottom() - markInset - ratchetDot;
        for (int hit = 0; hit < hits; ++hit, x += spacing)
            g.fillRect (x, y, ratchetDot, ratchetDot);
    }

    void paintNudge (juce::Graphics& g, juce::Rectangle<float> cell, int nudge)
    {
        // Signed: a cell 25 wide leaves 12.5 - 2.5 = 10 on each side, so half the maximum nudge to
        // the left gives -5. The rectangle needs its left edge and a positive width, hence jmin
        // and abs below.
        const float reach = (cell.getWidth() / 2.0f - markInset) * static_cast<float> (nudge) / Step::maximumNudge;
        const float centre = cell.getCentreX();
        const float y = cell.getCentreY() - nudgeBarHeight / 2.0f;
        g.fillRect (juce::Rectangle<float> (juce::jmin (centre, centre + reach), y, std::abs (reach), nudgeBarHeight));
        // The end tick is 1 wide; on the right it is moved back by that width, so that it stays
        // within the reach on either side.
        g.fillRect (centre + reach - (nudge > 0 ? 1.0f : 0.0f), y - 2.0f, 1.0f, nudgeBarHeight + 4.0f);
    }
}

juce::Colour StepLook::fill (const Step& step)
{
    const auto& theme = osk::ui::mutableTheme();
    if (! step.isOn())
        return theme.track;

    if (step.velocity <= Step::onVelocity)
    {
        // Velocity 1 gives 0.25, which keeps the quietest step apart from an off one, and
        // onVelocity gives 1, the accentDim at which the louder range starts.
        const float share = lowestOnShare + (1.0f - lowestOnShare) * static_cast<float> (step.velocity - 1) / (Step::onVelocity - 1);
        return theme.track.interpolatedWith (theme.accentDim, share);
    }

    const float share = static_cast<float> (step.velocity - Step::onVelocity) / (Step::accentVelocity - Step::onVelocity);
    return theme.accentDim.interpolatedWith (theme.accentBright, share);
}

// An off step gets its marks too, since only the four properties are tested here.
void StepLook::paintMarks (juce::Graphics& g, juce::Rectangle<float> cell, const Step& step, float alpha)
{
    const auto& theme = osk::ui::mutableTheme();
    const auto ink = fill (step).getPerceivedBrightness() > brightCell ? theme.background : theme.text;
    g.setColour (ink.withAlpha (markAlpha * alpha));

    if (step.chance < Step::maximumChance)
        paintChance (g, cell);
    if (step.condition != StepCondition::always())
        paintCondition (g, cell);
    if (step.ratchet > Step::minimumRatchet)
        paintRatchet (g, cell, step.ratchet);
    if (step.nudge != 0)
        paintNudge (g, cell, step.nudge);
}
