/*
 * Tunes the band-pass and gives the noise that has passed it a decaying envelope, whose level
 * carries over between calls.
 */
#include "RimVoice.h"

void RimVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    bandPass.setBandPass (1700.0, sampleRate, 3.0);  // placeholder until the first block tunes it
}

// Call after prepare, as both results depend on sampleRate; a sounding tick keeps its current
// amplitude.
void RimVoice::setParameters (float tune, float decay) noexcept
{
    bandPass.setBandPass (1200.0 * static_cast<double> (tune) + 1400.0, sampleRate, 3.0);  // narrow band, 1.4 to 2.6 kHz
    amplitudeDecay = decayCoefficient (0.08f * decay + 0.02f, sampleRate);                 // 20 to 100 ms
}

void RimVoice::renderOutput (const float* filtered, float* out, int numSamples) noexcept
{
    if (amplitude == 0.0f)
    {
        std::fill (out, out + numSamples, 0.0f);
        return;
    }

    float a = amplitude;
    for (int i = 0; i < numSamples; ++i)
    {
        // Scaling before decaying gives the first sample after a strike the full velocity.
        out[i] = filtered[i] * a;
        a *= amplitudeDecay;
    }
    amplitude = a;
}
