#include "KickVoice.h"

void KickVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    highPass.setHighPass (25.0, sampleRate, 0.7);  // removes DC and sub-audio rumble
}

void KickVoice::setParameters (float tune, float decay) noexcept
{
    frequency = 90.0f * tune + 32.0f;                                      // 32 to 122 Hz
    amplitudeDecay = decayCoefficient (0.9f * decay + 0.12f, sampleRate);  // 0.12 to 1.02 s
    pitchDecay = decayCoefficient (0.02f * decay + 0.018f, sampleRate);    // sweep of 18 to 38 ms
}

void KickVoice::strike (float velocity) noexcept
{
    amplitude = velocity;
    pitchEnvelope = 1.0f;
    phase = 0.0;
    click = 0.7f * velocity;  // the beater's spike on top of the sine
}

// Envelopes and phase advance sample by sample, in loops of their own, so
// that the steps between them (divisions, sines) run a vector at a time.
void KickVoice::renderFilterInput (float* input, int numSamples) noexcept
{
    if (amplitude == 0.0f)
    {
        renderClickOnly (input, numSamples);
        return;
    }

    float sweeps[chunkCapacity], amplitudes[chunkCapacity], clicks[chunkCapacity];
    double sines[chunkCapacity];

    float sweep = pitchEnvelope, a = amplitude, c = click;
    for (int i = 0; i < numSamples; ++i)
    {
        sweeps[i] = sweep;
        amplitudes[i] = a;
        clicks[i] = c;
        sweep *= pitchDecay;
        a *= amplitudeDecay;
        c *= clickDecay;
    }
    pitchEnvelope = sweep;
    amplitude = a;
    click = c;

    sweptSines (sweeps, sweepDepth, frequency, sampleRate, phase, sines, numSamples);

    for (int i = 0; i < numSamples; ++i)
        input[i] = static_cast<float> (sines[i]) * amplitudes[i] + clicks[i];
}

// A sine at amplitude 0 adds nothing; its phase and sweep are not heard
// again, as the next strike restarts them.
void KickVoice::renderClickOnly (float* input, int numSamples) noexcept
{
    if (click == 0.0f)
    {
        std::fill (input, input + numSamples, 0.0f);
        return;
    }

    float c = click;
    for (int i = 0; i < numSamples; ++i)
    {
        input[i] = c;
        c *= clickDecay;
    }
    click = c;
}
