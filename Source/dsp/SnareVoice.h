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

    // The white noise of the next numSamples samples (at most maxChunkLength):
    // what enters the high-pass. Writes whole groups of four.
    void renderFilterInput (float* noise, int numSamples) noexcept { fillNoise (noiseState, noise, numSamples); }

    Biquad& filter() noexcept { return highPass; }

    // Exact zeros come out until the next strike.
    bool isSilent() const noexcept { return toneAmplitude == 0.0f && noiseAmplitude == 0.0f; }

    // The shell tone plus the high-passed noise, each under its envelope.
    void renderOutput (const float* wires, float* out, int numSamples) noexcept;

    float nextSample() noexcept
    {
        float noise[chunkCapacity], out;
        renderFilterInput (noise, 1);
        const float wires = highPass.process (noise[0]);
        renderOutput (&wires, &out, 1);
        return out;
    }

private:
    static constexpr double secondToneGain = 0.7;  // the upper partial sits a little below the fundamental
    static constexpr float toneMix = 0.6f;         // shell against wires: the noise dominates
    static constexpr float noiseMix = 0.8f;

    void renderTone (float* tone, int numSamples) noexcept;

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
