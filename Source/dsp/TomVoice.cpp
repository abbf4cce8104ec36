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
