#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace osk::ui
{
    // A vertical bar meter with a caption underneath. It polls one of the
    // engine's meter values every 33 ms: the bar rises at once and falls by a
    // fifth of the distance per tick.
    class MeterComponent : public juce::Component,
                           private juce::Timer
    {
    public:
        // kind 0 and 1 show values 0 and 1 in decibels (-60 to 0 dB), kind 2 shows value 2 / 18.
        MeterComponent (const std::atomic<float>* values, int kind, const juce::String& caption);
        ~MeterComponent() override;

        void paint (juce::Graphics& g) override;

        float getDisplayLevel() const noexcept { return displayLevel; }
        juce::Colour barColour() const;

        // The display level that a value read from the engine asks for, 0 to 1.
        static float targetLevel (float value, int kind) noexcept;

        // One tick of the ballistics: an instant rise, a fall of a fifth of the distance.
        static float nextDisplayLevel (float current, float target) noexcept;

        static constexpr int tickMilliseconds = 33;
        static constexpr float dangerLevel = 0.92f;  // about -4.8 dB on the decibel scale
        static constexpr int captionHeight = 15;

        void timerCallback() override;

    private:
        const std::atomic<float>* source;
        int kind;
        juce::String caption;
        float displayLevel = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
    };
}
