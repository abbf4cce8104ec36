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

void SnareVoice::renderOutput (const float* wires, float* out, int numSamples) noexcept
{
    float tone[chunkCapacity];
    renderTone (tone, numSamples);

    if (noiseAmplitude == 0.0f)
    {
        std::copy (tone, tone + numSamples, out);
        return;
    }

    float a = noiseAmplitude;
    for (int i = 0; i < numSamples; ++i)
    {
        out[i] = tone[i] + (wires[i] * a) * noiseMix;
        a *= noiseDecay;
    }
    noiseAmplitude = a;
}

// The shell's share of the output. Both sines of a sample are evaluated side
// by side, the whole stretch at once. At amplitude 0 the shell adds nothing,
// and its phases need not move: the next strike restarts them.
void SnareVoice::renderTone (float* tone, int numSamples) noexcept
{
    if (toneAmplitude == 0.0f)
    {
        std::fill (tone, tone + numSamples, 0.0f);
        return;
    }

    double angles[2 * chunkCapacity] {}, sines[2 * chunkCapacity];
    const double increments[2] { static_cast<double> (frequencies[0]) / sampleRate,
                                 static_cast<double> (frequencies[1]) / sampleRate };

    double first = phases[0], second = phases[1];
    for (int i = 0; i < numSamples; ++i)
    {
        angles[2 * i] = twoPi * advancePhase (first, increments[0]);
        angles[2 * i + 1] = twoPi * advancePhase (second, increments[1]);
    }
    phases[0] = first;
    phases[1] = second;

    vectorMaths::sin (angles, sines, 2 * numSamples);

    float a = toneAmplitude;
    for (int i = 0; i < numSamples; ++i)
    {
        const float shell = static_cast<float> (sines[2 * i] + secondToneGain * sines[2 * i + 1]) * 0.5f;
        tone[i] = (shell * a) * toneMix;
        a *= toneDecay;
    }
    toneAmplitude = a;
}
