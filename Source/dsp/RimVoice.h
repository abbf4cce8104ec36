#pragma once

#include "Biquad.h"
#include "Primitives.h"

// Voice 6: noise through a narrow band-pass under a short decay, a pitched tick.
class RimVoice
{
public:
    void prepare (double newSampleRate) noexcept;
    void setParameters (float tune, float decay) noexcept;
    void strike (float velocity) noexcept { amplitude = velocity; }

    // The white noise of the next numSamples samples (at most maxChunkLength):
    // what enters the band-pass. Writes whole groups of four.
    void renderFilterInput (float* noise, int numSamples) noexcept { fillNoise (noiseState, noise, numSamples); }

    Biquad& filter() noexcept { return bandPass; }

    // Exact zeros come out until the next strike.
    bool isSilent() const noexcept { return amplitude == 0.0f; }

    // The band-passed noise under the envelope.
    void renderOutput (const float* filtered, float* out, int numSamples) noexcept;

    float nextSample() noexcept
    {
        float noise[chunkCapacity], out;
        renderFilterInput (noise, 1);
        const float filtered = bandPass.process (noise[0]);
        renderOutput (&filtered, &out, 1);
        return out;
    }

private:
    double sampleRate = defaultSampleRate;
    float amplitude = 0.0f;
    float amplitudeDecay = 0.0f;
    std::uint32_t noiseState = 0x55AA55AAu;
    Biquad bandPass;
};
