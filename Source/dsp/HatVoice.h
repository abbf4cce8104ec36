#pragma once

#include "Biquad.h"
#include "Primitives.h"

// Voices 3 and 4: six square waves at inharmonic ratios, averaged, high-passed
// and decayed. The closed and open hat differ only in their decay times.
class HatVoice
{
public:
    // The decay time in seconds is decaySpan * decay + decayFloor.
    HatVoice (float decaySpan, float decayFloor) noexcept;

    static HatVoice closed() noexcept { return { 0.12f, 0.045f }; }  // 45 to 165 ms
    static HatVoice open() noexcept   { return { 0.6f, 0.35f }; }    // 0.35 to 0.95 s

    void prepare (double newSampleRate) noexcept;
    void setParameters (float tune, float decay) noexcept;
    void strike (float velocity) noexcept;

    // Cuts the amplitude to a quarter; the hat goes on decaying at its own rate.
    void choke() noexcept { amplitude *= 0.25f; }

    // The averaged squares of the next numSamples samples (at most
    // maxChunkLength): what enters the high-pass.
    void renderFilterInput (float* squares, int numSamples) noexcept;

    // renderFilterInput for two hats at once, their oscillators side by side.
    static void renderFilterInputs (HatVoice& first, HatVoice& second, float* firstSquares, float* secondSquares,
                                    int numSamples) noexcept;

    Biquad& filter() noexcept { return highPass; }

    // The high-passed squares under the envelope.
    void renderOutput (const float* filtered, float* out, int numSamples) noexcept;

    float nextSample() noexcept
    {
        float squares, out;
        renderFilterInput (&squares, 1);
        const float filtered = highPass.process (squares);
        renderOutput (&filtered, &out, 1);
        return out;
    }

    // The oscillators' frequencies relative to the base: a metallic, inharmonic cluster.
    static constexpr int numOscillators = 6;
    static constexpr double ratios[numOscillators] { 2.0, 3.03, 4.16, 5.43, 6.79, 8.21 };

private:
    const float decaySpan;
    const float decayFloor;
    double sampleRate = defaultSampleRate;
    double phases[numOscillators] {};
    double increments[numOscillators] {};
    float baseFrequency = 400.0f;
    float amplitude = 0.0f;
    float amplitudeDecay = 0.0f;
    Biquad highPass;
};
