// Bytes read as the MIDI file a user hands zabro-render: refused with an
// error, or read and rendered, at most a few seconds of it, in blocks of a
// size taken from the file's length, through the renderer's own loop. Every
// rendered sample must be finite.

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

    bool isFinite (const juce::AudioBuffer<float>& block)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (! std::isfinite (block.getSample (channel, i)))
                    return false;
        return true;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never shut down again: at exit the framework's statics go before anything of ours could.
    juce::initialiseJuce_GUI();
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
        fuzzRequire (isFinite (block), "every rendered sample is finite");
    });
    return 0;
}
