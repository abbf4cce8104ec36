// Bytes read as the MIDI file a user hands zabro-render: refused with an
// error, or read and rendered, at most a few seconds of it, in blocks of a
// size taken from the file's length, through the renderer's own loop. Every
// rendered sample must be finite.

#include "FuzzFramework.h"
#include "FuzzRequire.h"
#include "FuzzTarget.h"
#include "MidiSource.h"
#include "RenderOptions.h"
#include "Renderer.h"

#include <cmath>

namespace
{
    constexpr double sampleRate = 8000.0;
    constexpr double longestRenderSeconds = 4.0;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startFrameworkForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    MidiSource source;
    try
    {
        source = readMidiFile (stream, "input.mid");
    }
    catch (const RenderError&)
    {
        return 0;
    }

    fuzzRequire (std::isfinite (source.lengthSeconds) && source.lengthSeconds >= 0.0, "the music has a length");

    ZabroProcessor processor;
    const auto seconds = std::min (source.lengthSeconds + processor.getTailLengthSeconds(), longestRenderSeconds);
    const RenderFormat format { sampleRate, 1 + static_cast<int> (size % 1024), 2,
                                std::llround (seconds * sampleRate), 0 };

    render (processor, source.events, format, [] (const juce::AudioBuffer<float>& block)
    {
        fuzzRequire (areSamplesFinite (block, block.getNumSamples()), "every rendered sample is finite");
    });
    return 0;
}
