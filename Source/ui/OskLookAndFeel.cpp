/*
 * Hands the theme's colours to the stock widgets and draws rotary sliders itself. The constructor
 * copies the colours into the look-and-feel once, while the knob drawing reads the theme at each
 * call. A knob is painted from back to front: track, glow, value arc, face and pointer, with sizes
 * from knobGeometry.
 */
#include "OskLookAndFeel.h"

#include "KnobGeometry.h"
#include "Theme.h"

namespace osk::ui
{
    namespace
    {
        constexpr juce::uint8 glowAlpha = 0x40;
        constexpr float faceBrightening = 0.1f;
        constexpr float faceOutlineWidth = 1.0f;

        void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                        float width, juce::Colour colour)
        {
            juce::Path arc;
            // Angles are in radians, clockwise from the top. The last argument starts a new
            // sub-path, so that no line runs to the arc from elsewhere.
            arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
            g.setColour (colour);
            g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    OskLookAndFeel::OskLookAndFeel()
    {
        const auto& theme = mutableTheme();
        setColour (juce::ResizableWindow::backgroundColourId, theme.background);
        setColour (juce::Slider::textBoxTextColourId, theme.text);
        // Alpha zero: the value box shows no outline.
        setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000u));
        setColour (juce::Label::textColourId, theme.text);
        setColour (juce::ComboBox::backgroundColourId, theme.background);
        setColour (juce::ComboBox::textColourId, theme.text);
        setColour (juce::ComboBox::outlineColourId, theme.outline);
        setColour (juce::ComboBox::arrowColourId, theme.accent);
        setColour (juce::PopupMenu::backgroundColourId, theme.panel);
        setColour (juce::PopupMenu::highlightedBackgroundColourId, theme.accent.withAlpha (glowAlpha));
        setColour (juce::TextButton::buttonColourId, theme.panel);
        setColour (juce::TextButton::buttonOnColourId, theme.accent);
        setColour (juce::TextButton::textColourOffId, theme.textDim);
        setColour (juce::TextButton::textColourOnId, theme.background);
    }

    OskLookAndFeel::~OskLookAndFeel() = default;

    void OskLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
    {
        const auto& theme = mutableTheme();
        const auto knob = knobGeometry ({ static_cast<float> (x), static_cast<float> (y),
                                          static_cast<float> (width), static_cast<float> (height) },
                                        theme.ringThickness);
        // The slider position runs from 0 to 1, so 0.5 lands halfway between the two end angles.
        const float valueAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

        strokeArc (g, knob.centre, knob.arcRadius, rotaryStartAngle, rotaryEndAngle, knob.ringWidth, theme.track);
        // The glow is twice as wide as the ring and goes under the value arc, so it shows as half
        // a ring width on either side. Its inner edge lies 1.5 ring widths inside the radius and
        // the face begins at 1.7, so the two do not touch.
        strokeArc (g, knob.centre, knob.arcRadius, rotaryStartAngle, valueAngle, 2.0f * knob.ringWidth, theme.accent.withAlpha (glowAlpha));
        strokeArc (g, knob.centre, knob.arcRadius, rotaryStartAngle, valueAngle, knob.ringWidth, theme.accent);

        const auto face = juce::Rectangle<float> (2.0f * knob.faceRadius, 2.0f * knob.faceRadius).withCentre (knob.centre);
        g.setColour (theme.surface.brighter (faceBrightening));
        g.fillEllipse (face);
        g.setColour (theme.outline);
        g.drawEllipse (face, faceOutlineWidth);

        juce::Path pointer;
        pointer.addRoundedRectangle (knob.pointer.getX(), knob.pointer.getY(), knob.pointer.getWidth(), knob.pointer.getHeight(),
                                     knob.pointerCornerRadius, knob.pointerCornerRadius);
        // The pointer is built around the origin, pointing up, which is also angle zero of the
        // arcs. It has to be turned before it is moved to the centre: the other way round it would
        // swing about the component's corner.
        pointer.applyTransform (juce::AffineTransform::rotation (valueAngle).translated (knob.centre));
        g.setColour (theme.accentBright);
        g.fillPath (pointer);
    }
}
