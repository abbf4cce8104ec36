#include "HatVoice.h"

namespace
{
    typedef double Pair __attribute__ ((vector_size (16)));
    typedef std::int64_t PairMask __attribute__ ((vector_size (16)));

    constexpr int numPairs = HatVoice::numOscillators / 2;

    // A square is +1 while its phase is below one half and -1 after, so the
    // average of the six is (2 * countBelow - 6) / 6.
    float averageOfSquares (int countBelow) noexcept
    {
        return static_cast<float> (2 * countBelow - HatVoice::numOscillators) * (1.0f / 6.0f);
    }
}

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

// The oscillators run two to a vector register, without branches.
void HatVoice::renderFilterInput (float* squares, int numSamples) noexcept
{
    Pair phase[numPairs], step[numPairs];
    for (int p = 0; p < numPairs; ++p)
    {
        phase[p] = Pair { phases[2 * p], phases[2 * p + 1] };
        step[p] = Pair { increments[2 * p], increments[2 * p + 1] };
    }

    for (int i = 0; i < numSamples; ++i)
    {
        PairMask below {};
        for (int p = 0; p < numPairs; ++p)
        {
            const Pair advanced = phase[p] + step[p];
            phase[p] = advanced >= 1.0 ? advanced - 1.0 : advanced;
            below += phase[p] < 0.5;  // a true lane counts -1
        }
        squares[i] = averageOfSquares (static_cast<int> (-(below[0] + below[1])));
    }

    for (int p = 0; p < numPairs; ++p)
    {
        phases[2 * p] = phase[p][0];
        phases[2 * p + 1] = phase[p][1];
    }
}

// Unlike the other voices, the hats decay before the sample is used.
void HatVoice::renderOutput (const float* filtered, float* out, int numSamples) noexcept
{
    if (amplitude == 0.0f)
    {
        std::fill (out, out + numSamples, 0.0f);
        return;
    }

    float a = amplitude;
    for (int i = 0; i < numSamples; ++i)
    {
        a *= amplitudeDecay;
        out[i] = filtered[i] * a;
    }
    amplitude = a;
}
