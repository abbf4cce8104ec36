#pragma once

#include "Primitives.h"

// Voice 5: a sine that glides down from 2.2 times its base over 80 ms.
class TomVoice
{
public:
    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    void setParameters (float tune, float decay) noexcept;
    void strike (float velocity) noexcept;

    float nextSample() noexcept
    {
        const double increment = (static_cast<double> (pitchEnvelope) * sweepDepth + 1.0)
                               * static_cast<double> (frequency) / sampleRate;
        pitchEnvelope *= pitchDecay;
        const float out = sineOf (advancePhase (phase, increment)) * amplitude;
        amplitude *= amplitudeDecay;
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
