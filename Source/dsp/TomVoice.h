#pragma once

#include "Primitives.h"

// Voice 5: a sine that glides down from 2.2 times its base over 80 ms.
class TomVoice
{
public:
    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    void setParameters (float tune, float decay) noexcept;
    void strike (float velocity) noexcept;

    // The next numSamples output samples, at most maxChunkLength.
    void render (float* out, int numSamples) noexcept;

    // Exact zeros come out until the next strike.
    bool isSilent() const noexcept { return amplitude == 0.0f; }

    float nextSample() noexcept
    {
        float out;
        render (&out, 1);
        return out;
    }

private:
    static constexpr double sweepDepth = 1.2;  // start pitch is (1 + 1.2) times the base

    double sampleRate = defaultSampleRate;
    double phase = 0.0;
    float frequency = 140.0f;
    float amplitude = 0.0f;
    float amplitudeDecay = 0.0f;
    float pitchEnvelope = 0.0f;
    float pitchDecay = 0.0f;
};
