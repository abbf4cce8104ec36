/*
 * Stacks a caption over a rotary slider and, given a parameter, ties the slider to it through an
 * attachment. Both ways of making one run the plain constructor, so the slider is styled before it
 * is bound.
 */
#include "LabeledKnob.h"

#include "Theme.h"

namespace osk::ui
{
    LabeledKnob::LabeledKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& labelText)
        : LabeledKnob (labelText)
    {
        // The attachment refers to the slider, so it is declared after it in the class and is
        // destroyed first.
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
    }

    LabeledKnob::LabeledKnob (const juce::String& labelText)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, valueBoxWidth, valueBoxHeight);
        addAndMakeVisible (slider);

        label.setText (labelText, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        applyCaptionStyle();
        addAndMakeVisible (label);
    }

    LabeledKnob::~LabeledKnob() = default;

    void LabeledKnob::lookAndFeelChanged()
    {
        applyCaptionStyle();
    }

    void LabeledKnob::resized()
    {
        // In a box lower than 16 pixels the caption takes the whole height and the slider gets
        // none, never a negative height.
        const int caption = std::min (captionHeight, getHeight());
        label.setBounds (0, 0, getWidth(), caption);
        slider.setBounds (0, caption, getWidth(), getHeight() - caption);
    }

    void LabeledKnob::applyCaptionStyle()
    {
        const auto& theme = mutableTheme();
        label.setFont (monoFont (theme.labelSize, true));
        label.setColour (juce::Label::textColourId, theme.textDim);
    }
}
