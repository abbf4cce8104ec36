/*
 * Strokes three points as an open chevron, 5 by 7 pixels around the area's centre, whatever the
 * area's size.
 */
#include "ArrowGlyph.h"

void ArrowGlyph::paint (juce::Graphics& g, juce::Rectangle<float> area, bool pointsRight)
{
    const auto centre = area.getCentre();
    // A negative depth mirrors the chevron to point left.
    const float halfHeight = 3.5f, depth = pointsRight ? 2.5f : -2.5f;
    juce::Path arrow;
    arrow.startNewSubPath (centre.x - depth, centre.y - halfHeight);
    arrow.lineTo (centre.x + depth, centre.y);
    arrow.lineTo (centre.x - depth, centre.y + halfHeight);
    g.strokePath (arrow, juce::PathStrokeType (1.3f));
}
