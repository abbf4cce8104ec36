#include "SnareVoice.h"

void SnareVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    highPass.setHighPass (1200.0, sampleRate, 0.7);  // keeps the wires bright and out of the shell's range
}

void SnareVoice::setParameters (float tune, float decay) noexcept
{
    frequencies[0] = 180.0f * tune + 160.0f;                           // 160 to 340 Hz
    frequencies[1] = frequencies[0] * 1.58f;                           // inharmonic second mode of the shell
    toneDecay = decayCoefficient (0.15f * decay + 0.06f, sampleRate);  // 0.06 to 0.21 s
    noiseDecay = decayCoefficient (0.4f * decay + 0.08f, sampleRate);  // 0.08 to 0.48 s: the wires outlast the shell
}

void SnareVoice::strike (float velocity) noexcept
{
    toneAmplitude = velocity;
    noiseAmplitude = velocity;
    phases[0] = 0.0;
    phases[1] = 0.0;
}
