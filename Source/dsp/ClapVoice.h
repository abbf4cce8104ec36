#pragma once

#include "Biquad.h"
#include "Primitives.h"

// Voice 2: band-passed noise under an envelope that restarts three times,
// 10 ms apart: two short bursts, then a longer tail.
class ClapVoice
{
public:
    void prepare (double newSampleRate) noexcept;
    void setParameters (float tune, float decay) noexcept;
    void strike (float velocity) noexcept;

    // The white noise of the next numSamples samples (at most maxChunkLength):
    // what enters the band-pass. Writes whole groups of four.
    void renderFilterInput (float* noise, int numSamples) noexcept { fillNoise (noiseState, noise, numSamples); }

    Biquad& filter() noexcept { return bandPass; }

    // Exact zeros come out until the next strike.
    bool isSilent() const noexcept { return burstsLeft <= 0 && tailAmplitude == 0.0f; }

    // The band-passed noise under the burst-and-tail envelope.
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
    float nextAmplitude() noexcept
    {
        if (burstsLeft <= 0)
        {
            const float a = tailAmplitude;
            tailAmplitude = a * tailDecay;
            return a;
        }

        const float a = burstAmplitude;
        const int countdown = burstCountdown--;

        if (countdown > 1)
        {
            burstAmplitude = a * burstFall;
        }
        else
        {
            --burstsLeft;
            burstCountdown = burstLength;
            burstAmplitude = peak;
            if (burstsLeft == 0)
                tailAmplitude = peak;
        }
        return a;
    }

    static constexpr float burstFall = 0.6f;  // each burst collapses within about 14 samples

    double sampleRate = defaultSampleRate;
    float peak = 0.0f;
    float burstAmplitude = 0.0f;
    float tailAmplitude = 0.0f;
    float tailDecay = 0.0f;
    int burstsLeft = 0;
    int burstCountdown = 0;
    int burstLength = 441;
    std::uint32_t noiseState = 0x01234567u;
    Biquad bandPass;
};
