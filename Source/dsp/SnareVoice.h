#pragma once

#include "Biquad.h"
#include "Primitives.h"

// Voice 1: two detuned sines for the shell and high-passed noise for the wires,
// each with its own decay.
class SnareVoice
{
public:
    void prepare (double newSampleRate) noexcept;
    void setParameters (float tune, float decay) noexcept;
    void strike (float velocity) noexcept;

    float nextSample() noexcept
    {
        const double p0 = advancePhase (phases[0], static_cast<double> (frequencies[0]) / sampleRate);
        const double p1 = advancePhase (phases[1], static_cast<double> (frequencies[1]) / sampleRate);
        const float tone = static_cast<float> (std::sin (twoPi * p0) + secondToneGain * std::sin (twoPi * p1)) * 0.5f;
        const float wires = highPass.process (nextNoise (noiseState));
        const float out = (tone * toneAmplitude) * toneMix + (wires * noiseAmplitude) * noiseMix;
        toneAmplitude *= toneDecay;
        noiseAmplitude *= noiseDecay;
        return out;
    }

private:
    static constexpr double secondToneGain = 0.7;  // the upper partial sits a little below the fundamental
    static constexpr float toneMix = 0.6f;         // shell against wires: the noise dominates
    static constexpr float noiseMix = 0.8f;

    double sampleRate = defaultSampleRate;
    double phases[2] {};
    float frequencies[2] { 180.0f, 300.0f };
    float toneAmplitude = 0.0f;
    float toneDecay = 0.0f;
    float noiseAmplitude = 0.0f;
    float noiseDecay = 0.0f;
    std::uint32_t noiseState = 0x9E3779B9u;
    Biquad highPass;
};
