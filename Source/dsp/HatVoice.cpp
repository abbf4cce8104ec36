#include "HatVoice.h"

HatVoice::HatVoice (float span, float floor) noexcept
    : decaySpan (span), decayFloor (floor)
{
}

void HatVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    highPass.setHighPass (7000.0, sampleRate, 0.7);  // placeholder until the first block tunes it
}

void HatVoice::setParameters (float tune, float decay) noexcept
{
    baseFrequency = 200.0f * tune + 300.0f;                                    // 300 to 500 Hz
    for (int k = 0; k < numOscillators; ++k)
        increments[k] = static_cast<double> (baseFrequency) * ratios[k] / sampleRate;
    highPass.setHighPass (3000.0 * static_cast<double> (tune) + 6000.0, sampleRate, 0.7);  // 6 to 9 kHz: only the sizzle
    amplitudeDecay = decayCoefficient (decaySpan * decay + decayFloor, sampleRate);
}

void HatVoice::strike (float velocity) noexcept
{
    amplitude = velocity;
    for (auto& phase : phases)
        phase = 0.0;
}
