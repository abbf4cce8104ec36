#pragma once

#include "state/Kit.h"
#include "PluginProcessor.h"

#include <functional>
#include <optional>

struct RenderOptions;

// Reads a kit file; throws RenderError with the file's fault if it cannot.
Kit loadKitFile (const juce::File& file);

// Applies the chosen factory preset or the kit's values, then each --set
// value in order; throws RenderError for an unknown preset or parameter or a
// value out of range.
void applySettings (ZabroProcessor& processor, const RenderOptions& options, const std::optional<Kit>& kit);

struct RenderFormat
{
    double sampleRate;
    int blockSize;
    int channels;  // of every output bus
    juce::int64 totalSamples;
    juce::int64 prerollSamples;  // silence played before time zero and not handed on
};

// Plays the pre-roll, then the events (time-stamped in seconds) through the
// processor, block by block, handing each block from time zero on to
// `consume` in order. A block holds every output bus's channels, bus after bus.
void render (ZabroProcessor& processor,
             const juce::MidiMessageSequence& events,
             const RenderFormat& format,
             const std::function<void (const juce::AudioBuffer<float>&)>& consume);
