#pragma once

#include "ui/ContextMenuControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace osk::ui
{
    // A rotary knob with a caption above it and an editable value box below
    // it, bound to one parameter or, made without one, to what its owner sets
    // up on its slider.
    class LabeledKnob : public juce::Component
    {
    public:
        static constexpr int captionHeight = 16;
        static constexpr int valueBoxWidth = 72;
        static constexpr int valueBoxHeight = 16;

        LabeledKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& labelText);
        explicit LabeledKnob (const juce::String& labelText);
        ~LabeledKnob() override;

        void lookAndFeelChanged() override;
        void resized() override;

        ContextMenuControl<juce::Slider>& getSlider() noexcept { return slider; }
        juce::Label& getLabel() noexcept { return label; }

    private:
        void applyCaptionStyle();

        ContextMenuControl<juce::Slider> slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
    };
}
