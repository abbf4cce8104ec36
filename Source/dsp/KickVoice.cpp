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

// Phases and envelopes advance sample by sample; the sines of the whole
// stretch are then evaluated together.
void KickVoice::renderFilterInput (float* input, int numSamples) noexcept
{
    if (amplitude == 0.0f)
    {
        renderClickOnly (input, numSamples);
        return;
    }

    double angles[chunkCapacity] {}, sines[chunkCapacity];
    float amplitudes[chunkCapacity], clicks[chunkCapacity];

    for (int i = 0; i < numSamples; ++i)
    {
        const double increment = (static_cast<double> (pitchEnvelope) * sweepDepth + 1.0)
                               * static_cast<double> (frequency) / sampleRate;
        pitchEnvelope *= pitchDecay;
        angles[i] = twoPi * advancePhase (phase, increment);
        amplitudes[i] = amplitude;
        clicks[i] = click;
        click *= clickDecay;
        amplitude *= amplitudeDecay;
    }

    vectorMaths::sin (angles, sines, numSamples);

    for (int i = 0; i < numSamples; ++i)
        input[i] = static_cast<float> (sines[i]) * amplitudes[i] + clicks[i];
}

// A sine at amplitude 0 adds nothing; its phase and sweep are not heard
// again, as the next strike restarts them.
void KickVoice::renderClickOnly (float* input, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        input[i] = click;
        click *= clickDecay;
    }
}
