/*
 * Polls one atomic meter value on a timer and draws it as a bar. Each tick turns the value into a
 * target from 0 to 1, moves the shown level towards it and asks for a repaint. Painting uses only
 * the stored level, so the speed of the fall depends on the ticks and not on how often the window
 * is drawn.
 */
#include "MeterComponent.h"

#include "Theme.h"

#include <cmath>

namespace osk::ui
{
    namespace
    {
        constexpr float floorDecibels = -60.0f;
        constexpr float linearFullScale = 18.0f;  // kind 2 shows value / 18
        constexpr float fallPerTick = 0.2f;
        constexpr float cornerSize = 3.0f;
        constexpr int barInset = 2;
    }

    MeterComponent::MeterComponent (const std::atomic<float>* values, int meterKind, const juce::String& meterCaption)
        : source (values), kind (meterKind), caption (meterCaption)
    {
        // The first tick reads the array, which is not copied and has to outlive the meter.
        startTimer (tickMilliseconds);
    }

    MeterComponent::~MeterComponent()
    {
        stopTimer();
    }

    // For kinds 0 and 1 a value of 0.1 is -20 dB, which gives (-20 + 60) / 60, about 0.67. Zero
    // and below skip the logarithm and give 0. For kind 2 a value of 9 gives 0.5.
    float MeterComponent::targetLevel (float value, int meterKind) noexcept
    {
        float target = 0.0f;

        if (meterKind == 2)
        {
            target = value / linearFullScale;
        }
        else if (value > 0.0f)
        {
            const float decibels = std::max (20.0f * std::log10 (value), floorDecibels);
            target = (decibels - floorDecibels) / -floorDecibels;
        }

        return juce::jlimit (0.0f, 1.0f, target);
    }

    float MeterComponent::nextDisplayLevel (float current, float target) noexcept
    {
        if (current < target)
            return target;
        // With a target of 0, a level of 1 falls to 0.8, then to 0.64.
        return current + (target - current) * fallPerTick;
    }

    void MeterComponent::timerCallback()
    {
        // Relaxed order is enough, as no other data is read on the strength of this value.
        const float value = source[kind].load (std::memory_order_relaxed);
        displayLevel = nextDisplayLevel (displayLevel, targetLevel (value, kind));
        repaint();
    }

    juce::Colour MeterComponent::barColour() const
    {
        const auto& theme = mutableTheme();
        if (kind == 2)
            return theme.accentDim;
        if (displayLevel > dangerLevel)
            return theme.danger;
        return kind == 0 ? theme.secondary : theme.accent;
    }

    void MeterComponent::paint (juce::Graphics& g)
    {
        const auto& theme = mutableTheme();
        const int w = getWidth();
        const int h = getHeight();
        const int c = std::min (captionHeight, h);

        g.setColour (theme.textFaint);
        g.setFont (monoFont (theme.smallSize, true));
        g.drawText (caption, juce::Rectangle<int> (0, h - c, w, c), juce::Justification::centred, true);

        const float bw = static_cast<float> (std::max (0, w - 2 * barInset));
        const float bh = static_cast<float> (std::max (0, h - c - 2 * barInset));
        const float inset = static_cast<float> (barInset);

        g.setColour (theme.track);
        g.fillRoundedRectangle (inset, inset, bw, bh, cornerSize);

        // The y axis runs downwards, so a fuller bar has a smaller top.
        const float top = (inset + bh) - displayLevel * bh;
        g.setColour (barColour());
        g.fillRoundedRectangle (inset, top, bw, std::max (0.0f, (inset + bh) - top), cornerSize);
    }
}
