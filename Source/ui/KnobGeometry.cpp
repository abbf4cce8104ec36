#include "KnobGeometry.h"

namespace osk::ui
{
    namespace
    {
        constexpr float boxMargin = 6.0f;
        constexpr float faceInset = 1.7f;         // face edge sits inside the ring, in ring widths
        constexpr float pointerWidth = 0.64f;     // in ring widths
        constexpr float pointerReach = 0.88f;     // tip of the pointer, as a fraction of the face radius
        constexpr float pointerLength = 0.55f;    // as a fraction of the reach
    }

    KnobGeometry knobGeometry (juce::Rectangle<float> box, float ringThickness)
    {
        const auto area = box.reduced (boxMargin);
        const float radius = std::min (area.getWidth(), area.getHeight()) * 0.5f;
        const float ringWidth = radius * ringThickness;
        const float faceRadius = radius - faceInset * ringWidth;
        const float halfWidth = pointerWidth * ringWidth * 0.5f;

        return {
            area.getCentre(),
            radius,
            ringWidth,
            radius - ringWidth * 0.5f,
            faceRadius,
            { -halfWidth, -pointerReach * faceRadius, pointerWidth * ringWidth, pointerReach * pointerLength * faceRadius },
            halfWidth
        };
    }
}
