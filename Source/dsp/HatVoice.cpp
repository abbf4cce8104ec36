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

#if defined (__x86_64__)
 #pragma GCC push_options
 #pragma GCC target ("avx2,popcnt")
namespace
{
    // The twelve oscillators of two hats, four to a register, without
    // branches; the mask of those below one half gives each hat's count.
    void renderSquaresOfTwo (double* phases, const double* increments, float* firstSquares, float* secondSquares,
                             int numSamples) noexcept
    {
        constexpr int numRegisters = 2 * HatVoice::numOscillators / 4;
        const __m256d one = _mm256_set1_pd (1.0), half = _mm256_set1_pd (0.5);
        __m256d phase[numRegisters], step[numRegisters];
        for (int r = 0; r < numRegisters; ++r)
        {
            phase[r] = _mm256_loadu_pd (phases + 4 * r);
            step[r] = _mm256_loadu_pd (increments + 4 * r);
        }

        for (int i = 0; i < numSamples; ++i)
        {
            int below = 0;
            for (int r = 0; r < numRegisters; ++r)
            {
                const __m256d advanced = _mm256_add_pd (phase[r], step[r]);
                const __m256d wraps = _mm256_cmp_pd (advanced, one, _CMP_GE_OQ);
                phase[r] = _mm256_blendv_pd (advanced, _mm256_sub_pd (advanced, one), wraps);
                below |= _mm256_movemask_pd (_mm256_cmp_pd (phase[r], half, _CMP_LT_OQ)) << (4 * r);
            }
            firstSquares[i] = averageOfSquares (__builtin_popcount (static_cast<unsigned int> (below) & 0x3fu));
            secondSquares[i] = averageOfSquares (__builtin_popcount (static_cast<unsigned int> (below) >> 6));
        }

        for (int r = 0; r < numRegisters; ++r)
            _mm256_storeu_pd (phases + 4 * r, phase[r]);
    }
}
 #pragma GCC pop_options
#endif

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

void HatVoice::renderFilterInputs (HatVoice& first, HatVoice& second, float* firstSquares, float* secondSquares,
                                   int numSamples) noexcept
{
   #if defined (__x86_64__)
    if (vectorMaths::hasAvx2())
    {
        double phases[2 * numOscillators], increments[2 * numOscillators];
        std::copy (first.phases, first.phases + numOscillators, phases);
        std::copy (second.phases, second.phases + numOscillators, phases + numOscillators);
        std::copy (first.increments, first.increments + numOscillators, increments);
        std::copy (second.increments, second.increments + numOscillators, increments + numOscillators);

        renderSquaresOfTwo (phases, increments, firstSquares, secondSquares, numSamples);

        std::copy (phases, phases + numOscillators, first.phases);
        std::copy (phases + numOscillators, phases + 2 * numOscillators, second.phases);
        return;
    }
   #endif

    first.renderFilterInput (firstSquares, numSamples);
    second.renderFilterInput (secondSquares, numSamples);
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
