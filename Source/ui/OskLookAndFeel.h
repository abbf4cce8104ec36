#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace osk::ui
{
    // The version-4 look with the theme's colours and a ring-and-pointer knob.
    class OskLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        OskLookAndFeel();
        ~OskLookAndFeel() override;

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    };
}
