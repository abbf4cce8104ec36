#pragma once

#include "dsp/Drum.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where every control of the plug-in window goes, for a window of the given size.
struct EditorLayout
{
    struct Row
    {
        juce::Rectangle<int> trigger, level, tune, decay;
    };

    juce::Rectangle<int> presetBox, outputMeter, driveKnob, volumeKnob;
    juce::Rectangle<int> sequencerSwitch;   // in the header's free space, left of the meter
    std::array<Row, Drum::numVoices> rows;

    static EditorLayout compute (juce::Rectangle<int> localBounds);
};
