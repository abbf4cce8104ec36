#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The one place where parameter IDs, ranges, defaults and display texts are defined.
namespace Params
{
    inline constexpr const char* levelSuffix = "_level";
    inline constexpr const char* tuneSuffix  = "_tune";
    inline constexpr const char* decaySuffix = "_decay";
    inline constexpr const char* drive  = "drive";
    inline constexpr const char* volume = "volume";

    inline constexpr int numParameters = 23;

    juce::String levelID (int voice);
    juce::String tuneID (int voice);
    juce::String decayID (int voice);

    // Every parameter's ID, in the order of the layout.
    const juce::StringArray& ids();

    // The range of a parameter's plain values (0 to 1, the volume in dB).
    juce::NormalisableRange<float> rangeOf (const juce::String& id);

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}

// Value-to-text: a 0..1 value as a whole percentage, truncated ("80 %").
juce::String percentText (float value, int maximumLength);

// Value-to-text: decibels with one decimal ("-6.0 dB").
juce::String decibelText (float value, int maximumLength);

// Text-to-value for the percentage parameters: reads the number as it is shown,
// so "50", "50 %" and "50%" all give 0.5.
float percentValue (const juce::String& text);

// Text-to-value for the volume: the number in dB.
float decibelValue (const juce::String& text);
