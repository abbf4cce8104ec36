#pragma once

#include "Biquad.h"
#include "Primitives.h"

// Voices 3 and 4: six square waves at inharmonic ratios, averaged, high-passed
// and decayed. The closed and open hat differ only in their decay times.
class HatVoice
{
public:
    // The decay time in seconds is decaySpan * decay + decayFloor.
    HatVoice (float decaySpan, float decayFloor) noexcept;

    static HatVoice closed() noexcept { return { 0.12f, 0.045f }; }  // 45 to 165 ms
    static HatVoice open() noexcept   { return { 0.6f, 0.35f }; }    // 0.35 to 0.95 s

    void prepare (double newSampleRate) noexcept;
    void setParameters (float tune, float decay) noexcept;
    void strike (float velocity) noexcept;

    // Cuts the amplitude to a quarter; the hat goes on decaying at its own rate.
    void choke() noexcept { amplitude *= 0.25f; }

    // The averaged squares of the next numSamples samples (at most
    // maxChunkLength): what enters the high-pass.
    void renderFilterInput (float* squares, int numSamples) noexcept;

    // Steps the oscillators of two hats together (see below).
    class OscillatorPair;

    Biquad& filter() noexcept { return highPass; }

    // Exact zeros come out until the next strike.
    bool isSilent() const noexcept { return amplitude == 0.0f; }

    // The high-passed squares under the envelope.
    void renderOutput (const float* filtered, float* out, int numSamples) noexcept;

    float nextSample() noexcept
    {
        float squares, out;
        renderFilterInput (&squares, 1);
        const float filtered = highPass.process (squares);
        renderOutput (&filtered, &out, 1);
        return out;
    }

    // The oscillators' frequencies relative to the base: a metallic, inharmonic cluster.
    static constexpr int numOscillators = 6;
    static constexpr double ratios[numOscillators] { 2.0, 3.03, 4.16, 5.43, 6.79, 8.21 };

private:
    const float decaySpan;
    const float decayFloor;
    double sampleRate = defaultSampleRate;
    double phases[numOscillators] {};
    double increments[numOscillators] {};
    float baseFrequency = 400.0f;
    float amplitude = 0.0f;
    float amplitudeDecay = 0.0f;
    Biquad highPass;
};

// The oscillators of two hats stepped together, the twelve of them in three
// vector registers without branches, one sample per call of next(): what
// renderFilterInput gives for each hat, computed the same way. Written with
// the compiler's vector types so that it runs four lanes to a register inside
// AVX2 code and two inside plain SSE2 code. store() hands the phases back.
class HatVoice::OscillatorPair
{
public:
    OscillatorPair (HatVoice& firstHat, HatVoice& secondHat) noexcept
        : first (firstHat), second (secondHat)
    {
        for (int r = 0; r < numRegisters; ++r)
        {
            phase[r] = Lanes { first.phases[2 * r], second.phases[2 * r], first.phases[2 * r + 1], second.phases[2 * r + 1] };
            step[r] = Lanes { first.increments[2 * r], second.increments[2 * r], first.increments[2 * r + 1], second.increments[2 * r + 1] };
        }
    }

    // The squares are summed as doubles: sums of six times +1 or -1 are exact,
    // and stay in the vector registers.
    __attribute__ ((always_inline)) void next (float& firstSquares, float& secondSquares) noexcept
    {
        const Lanes up { 1.0, 1.0, 1.0, 1.0 }, down { -1.0, -1.0, -1.0, -1.0 };
        Lanes sum {};
        for (int r = 0; r < numRegisters; ++r)
        {
            const Lanes advanced = phase[r] + step[r];
            phase[r] = advanced >= 1.0 ? advanced - 1.0 : advanced;
            sum += phase[r] < 0.5 ? up : down;
        }
        const Lanes perHat = sum + __builtin_shufflevector (sum, sum, 2, 3, 0, 1);
        firstSquares = static_cast<float> (perHat[0]) * (1.0f / 6.0f);
        secondSquares = static_cast<float> (perHat[1]) * (1.0f / 6.0f);
    }

    void store() noexcept
    {
        for (int r = 0; r < numRegisters; ++r)
        {
            first.phases[2 * r] = phase[r][0];
            second.phases[2 * r] = phase[r][1];
            first.phases[2 * r + 1] = phase[r][2];
            second.phases[2 * r + 1] = phase[r][3];
        }
    }

private:
    typedef double Lanes __attribute__ ((vector_size (32)));

    // Lanes hold the first hat's oscillator 2r, the second's 2r, then each one's 2r + 1.
    static constexpr int numRegisters = numOscillators / 2;

    HatVoice& first;
    HatVoice& second;
    Lanes phase[numRegisters], step[numRegisters];
};
