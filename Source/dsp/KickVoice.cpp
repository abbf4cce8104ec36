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
