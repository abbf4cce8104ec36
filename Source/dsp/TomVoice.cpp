#include "TomVoice.h"

void TomVoice::setParameters (float tune, float decay) noexcept
{
    frequency = 220.0f * tune + 90.0f;                                     // 90 to 310 Hz
    amplitudeDecay = decayCoefficient (0.6f * decay + 0.15f, sampleRate);  // 0.15 to 0.75 s
    pitchDecay = decayCoefficient (0.08f, sampleRate);                     // the glide always takes 80 ms
}

void TomVoice::strike (float velocity) noexcept
{
    amplitude = velocity;
    pitchEnvelope = 1.0f;
    phase = 0.0;
}

// Envelopes and phase advance sample by sample, in loops of their own, so
// that the steps between them (divisions, sines) run a vector at a time.
// At amplitude 0 nothing is heard, and the phase and glide need not move:
// the next strike restarts them.
void TomVoice::render (float* out, int numSamples) noexcept
{
    if (amplitude == 0.0f)
    {
        std::fill (out, out + numSamples, 0.0f);
        return;
    }

    float sweeps[chunkCapacity], amplitudes[chunkCapacity];
    double sines[chunkCapacity];

    float sweep = pitchEnvelope, a = amplitude;
    for (int i = 0; i < numSamples; ++i)
    {
        sweeps[i] = sweep;
        amplitudes[i] = a;
        sweep *= pitchDecay;
        a *= amplitudeDecay;
    }
    pitchEnvelope = sweep;
    amplitude = a;

    sweptSines (sweeps, sweepDepth, frequency, sampleRate, phase, sines, numSamples);

    for (int i = 0; i < numSamples; ++i)
        out[i] = static_cast<float> (sines[i]) * amplitudes[i];
}
