#include "RimVoice.h"

void RimVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    bandPass.setBandPass (1700.0, sampleRate, 3.0);  // placeholder until the first block tunes it
}

void RimVoice::setParameters (float tune, float decay) noexcept
{
    bandPass.setBandPass (1200.0 * static_cast<double> (tune) + 1400.0, sampleRate, 3.0);  // narrow band, 1.4 to 2.6 kHz
    amplitudeDecay = decayCoefficient (0.08f * decay + 0.02f, sampleRate);                 // 20 to 100 ms
}
