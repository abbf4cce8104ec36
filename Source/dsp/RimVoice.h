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

    float nextSample() noexcept
    {
        const float out = bandPass.process (nextNoise (noiseState)) * amplitude;
        amplitude *= amplitudeDecay;
        return out;
    }

private:
    double sampleRate = defaultSampleRate;
    float amplitude = 0.0f;
    float amplitudeDecay = 0.0f;
    std::uint32_t noiseState = 0x55AA55AAu;
    Biquad bandPass;
};
