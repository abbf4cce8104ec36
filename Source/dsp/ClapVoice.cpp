/*
 * Shapes band-passed noise with an envelope that counts through its bursts sample by sample, then
 * decays as a tail.
 */
#include "ClapVoice.h"

// Leaves tailDecay and burstLength at the old rate, so setParameters must follow before rendering.
void ClapVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    bandPass.setBandPass (1100.0, sampleRate, 1.2);  // placeholder until the first block tunes it
}

void ClapVoice::setParameters (float tune, float decay) noexcept
{
    bandPass.setBandPass (900.0 * static_cast<double> (tune) + 900.0, sampleRate, 1.2);  // 900 to 1800 Hz
    tailDecay = decayCoefficient (0.4f * decay + 0.12f, sampleRate);                     // tail of 0.12 to 0.52 s
    burstLength = static_cast<int> (sampleRate * 0.01);                                  // bursts 10 ms apart
}

// The zero countdown ends the first burst after one sample. With burstLength 441, sample 0 is at
// peak, full bursts start at samples 1 and 442, and the tail starts at 883.
void ClapVoice::strike (float velocity) noexcept
{
    peak = velocity;
    burstsLeft = 3;
    burstCountdown = 0;
    burstAmplitude = velocity;
    tailAmplitude = 0.0f;
}

void ClapVoice::renderOutput (const float* filtered, float* out, int numSamples) noexcept
{
    // The tail can begin inside this stretch, so nextAmplitude makes the switch per sample.
    if (burstsLeft > 0)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = filtered[i] * nextAmplitude();
        return;
    }

    if (tailAmplitude == 0.0f)
    {
        std::fill (out, out + numSamples, 0.0f);
        return;
    }

    float a = tailAmplitude;
    for (int i = 0; i < numSamples; ++i)
    {
        out[i] = filtered[i] * a;
        a *= tailDecay;
    }
    tailAmplitude = a;
}
