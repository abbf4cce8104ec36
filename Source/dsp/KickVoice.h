#pragma once

#include "Biquad.h"
#include "Primitives.h"

// Voice 0: a sine whose pitch sweeps down from 5.5 times its base, a short
// click at the strike, and a fixed 25 Hz high-pass on the sum.
class KickVoice
{
public:
    void prepare (double newSampleRate) noexcept;
    void setParameters (float tune, float decay) noexcept;
    void strike (float velocity) noexcept;

    // The sweep plus click of the next numSamples samples (at most
    // maxChunkLength): what enters the high-pass.
    void renderFilterInput (float* input, int numSamples) noexcept;

    Biquad& filter() noexcept { return highPass; }

    // Exact zeros come out until the next strike.
    bool isSilent() const noexcept
    {
        return amplitude == 0.0f && click == 0.0f && highPass.z1 == 0.0 && highPass.z2 == 0.0;
    }

    float nextSample() noexcept
    {
        float x;
        renderFilterInput (&x, 1);
        return highPass.process (x);
    }

private:
    static constexpr double sweepDepth = 4.5;   // start pitch is (1 + 4.5) times the base
    static constexpr float clickDecay = 0.35f;  // the click is gone within about 7 samples

    void renderClickOnly (float* input, int numSamples) noexcept;

    double sampleRate = defaultSampleRate;
    double phase = 0.0;
    float frequency = 55.0f;
    float amplitude = 0.0f;
    float amplitudeDecay = 0.0f;
    float pitchEnvelope = 0.0f;
    float pitchDecay = 0.0f;
    float click = 0.0f;
    Biquad highPass;
};
