#pragma once

#include <juce_graphics/juce_graphics.h>

namespace osk::ui
{
    // Where the parts of a rotary knob go inside its box.
    struct KnobGeometry
    {
        juce::Point<float> centre;
        float radius;       // half the shorter side of the box, less a 6-pixel margin
        float ringWidth;    // width of the track and value arc
        float arcRadius;    // radius of the ring's centre line
        float faceRadius;   // radius of the filled face inside the ring
        juce::Rectangle<float> pointer;  // pointing straight up from the origin, before rotation
        float pointerCornerRadius;
    };

    KnobGeometry knobGeometry (juce::Rectangle<float> box, float ringThickness);
}
