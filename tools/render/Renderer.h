#pragma once

#include "PluginProcessor.h"

#include <functional>

struct RenderOptions;

// Applies the chosen factory preset, then each --set value in order; throws
// RenderError for an unknown preset or parameter or a value out of range.
void applySettings (ZabroProcessor& processor, const RenderOptions& options);

struct RenderFormat
{
    double sampleRate;
    int blockSize;
    int channels;
    juce::int64 totalSamples;
    juce::int64 prerollSamples;  // silence played before time zero and not handed on
};

// Plays the pre-roll, then the events (time-stamped in seconds) through the
// processor, block by block, handing each block from time zero on to
// `consume` in order.
void render (ZabroProcessor& processor,
             const juce::MidiMessageSequence& events,
             const RenderFormat& format,
             const std::function<void (const juce::AudioBuffer<float>&)>& consume);
