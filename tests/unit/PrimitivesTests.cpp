/*
 * Tests the small signal building blocks: the biquad filter, the decay coefficient, the noise
 * generator and the phase accumulator. Expected results are worked out here independently, from
 * transfer functions, difference equations and modular arithmetic. The filter keeps its memory in
 * its own fields, while nextNoise and advancePhase update a variable the caller passes by
 * reference. Tests therefore check both the returned value and what is left in that variable.
 */
#include "dsp/Biquad.h"
#include "dsp/Primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace
{
    const double pi = std::acos (-1.0);

    // Gain of the filter at a frequency, from its transfer function.
    double magnitudeAt (const Biquad& f, double frequency, double sampleRate)
    {
        const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
        const auto z2 = z1 * z1;
        return std::abs ((f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2));
    }

    // The multiplicative inverse of an odd number modulo 2^32.
    std::uint32_t inverseModulo2To32 (std::uint32_t odd)
    {
        std::uint32_t inverse = odd;
        for (int i = 0; i < 5; ++i)
            inverse *= 2u - odd * inverse;
        return inverse;
    }

    // The noise state whose successor is `next`.
    std::uint32_t stateBefore (std::uint32_t next)
    {
        return (next - 1013904223u) * inverseModulo2To32 (1664525u);
    }
}

TEST (Biquad, FreshFilterPassesItsInputThroughUnchanged)
{
    Biquad filter;
    // Exact equality is meant: with unit gain and empty memory, no rounding may creep in for tiny
    // or large samples.
    for (float x : { 0.0f, 1.0f, -0.25f, 3.5e-7f, -1.0e6f, 0.1f })
        EXPECT_EQ (filter.process (x), x);
}

TEST (Biquad, ImpulseResponseFollowsTheDifferenceEquation)
{
    Biquad filter;
    filter.b0 = 0.5; filter.b1 = -0.25; filter.b2 = 0.125;
    filter.a1 = -0.5; filter.a2 = 0.25;

    // y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2], x an impulse
    std::vector<double> expected { 0.5 };
    // Here a1 is -0.5, so its term is added. The numbers give -0.25 + 0.5 * 0.5 = 0, and the later
    // samples are 0 as well, because the b values are half of 1, a1 and a2.
    expected.push_back (-0.25 + 0.5 * expected[0]);
    expected.push_back (0.125 + 0.5 * expected[1] - 0.25 * expected[0]);
    expected.push_back (0.5 * expected[2] - 0.25 * expected[1]);
    expected.push_back (0.5 * expected[3] - 0.25 * expected[2]);

    for (size_t n = 0; n < expected.size(); ++n)
        EXPECT_FLOAT_EQ (filter.process (n == 0 ? 1.0f : 0.0f), static_cast<float> (expected[n])) << "sample " << n;
}

TEST (Biquad, HighPassHasCookbookCoefficientsAndResponse)
{
    Biquad filter;
    filter.setHighPass (1000.0, 48000.0, 0.7);

    const double w = 2.0 * pi * 1000.0 / 48000.0;
    // alpha is sin(w) / (2q), and q is 0.7.
    const double alpha = std::sin (w) / 1.4;
    const double a0 = 1.0 + alpha;
    const double tolerance = 1.0e-14;
    EXPECT_NEAR (filter.b0, (1.0 + std::cos (w)) / 2.0 / a0, tolerance);
    EXPECT_NEAR (filter.b1, -(1.0 + std::cos (w)) / a0, tolerance);
    EXPECT_NEAR (filter.b2, (1.0 + std::cos (w)) / 2.0 / a0, tolerance);
    EXPECT_NEAR (filter.a1, -2.0 * std::cos (w) / a0, tolerance);
    EXPECT_NEAR (filter.a2, (1.0 - alpha) / a0, tolerance);

    // A high-pass must block a constant signal completely and pass the Nyquist frequency, here
    // 24000 Hz, at full gain.
    EXPECT_NEAR (magnitudeAt (filter, 0.0, 48000.0), 0.0, 1.0e-12);
    EXPECT_NEAR (magnitudeAt (filter, 24000.0, 48000.0), 1.0, 1.0e-12);
    EXPECT_NEAR (magnitudeAt (filter, 1000.0, 48000.0), 0.7, 1.0e-9);  // |H(f0)| = q
}

TEST (Biquad, BandPassHasCookbookCoefficientsAndUnityPeak)
{
    Biquad filter;
    filter.setBandPass (2000.0, 44100.0, 3.0);

    const double w = 2.0 * pi * 2000.0 / 44100.0;
    const double alpha = std::sin (w) / 6.0;
    const double a0 = 1.0 + alpha;
    const double tolerance = 1.0e-14;
    EXPECT_NEAR (filter.b0, alpha / a0, tolerance);
    EXPECT_EQ (filter.b1, 0.0);
    EXPECT_NEAR (filter.b2, -alpha / a0, tolerance);
    EXPECT_NEAR (filter.a1, -2.0 * std::cos (w) / a0, tolerance);
    EXPECT_NEAR (filter.a2, (1.0 - alpha) / a0, tolerance);

    EXPECT_NEAR (magnitudeAt (filter, 2000.0, 44100.0), 1.0, 1.0e-12);
    EXPECT_NEAR (magnitudeAt (filter, 0.0, 44100.0), 0.0, 1.0e-12);
    EXPECT_LT (magnitudeAt (filter, 1000.0, 44100.0), 0.3);
}

TEST (Biquad, SettingCoefficientsKeepsTheFilterMemory)
{
    Biquad filter;
    filter.setHighPass (500.0, 44100.0, 0.7);
    for (float x : { 1.0f, -0.5f, 0.75f })
        filter.process (x);

    const double z1 = filter.z1, z2 = filter.z2;
    // If the memory were zero, keeping it and clearing it would look the same.
    ASSERT_NE (z1, 0.0);
    ASSERT_NE (z2, 0.0);

    filter.setBandPass (1500.0, 48000.0, 1.2);
    EXPECT_EQ (filter.z1, z1);
    EXPECT_EQ (filter.z2, z2);
}

TEST (DecayCoefficient, FallsBySixtyDecibelsInTheGivenTime)
{
    struct Case { float seconds; double sampleRate; };
    for (const auto c : { Case { 0.12f, 44100.0 }, Case { 1.02f, 44100.0 }, Case { 0.045f, 48000.0 }, Case { 0.5f, 96000.0 } })
    {
        const double samples = static_cast<double> (c.seconds) * c.sampleRate;
        const double coefficient = decayCoefficient (c.seconds, c.sampleRate);
        // A fall of 60 dB is a factor of 0.001. The coefficient is a float, and raising it to a
        // power multiplies its relative rounding error by the number of samples, so the tolerance
        // grows with that number: 0.12 s at 44100 Hz is 5292 samples and allows about 5.3e-7.
        EXPECT_NEAR (std::pow (coefficient, samples), 0.001, 0.001 * samples * 1.0e-7)
            << c.seconds << " s at " << c.sampleRate << " Hz";
        EXPECT_FLOAT_EQ (decayCoefficient (c.seconds, c.sampleRate),
                         static_cast<float> (std::exp (std::log (0.001) / samples)));
    }
}

TEST (DecayCoefficient, TimeIsFlooredAtATenthOfAMillisecond)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        // Zero and negative times behave like 0.0001 s, which is 4.41 samples at 44100 Hz. This
        // avoids a division by zero and a coefficient above 1.
        EXPECT_EQ (decayCoefficient (0.0f, rate), decayCoefficient (0.0001f, rate));
        EXPECT_EQ (decayCoefficient (-1.0f, rate), decayCoefficient (0.0001f, rate));
        EXPECT_GT (decayCoefficient (0.0001f, rate), 0.0f);
        EXPECT_LT (decayCoefficient (0.0001f, rate), decayCoefficient (0.0002f, rate));
    }
}

TEST (NextNoise, FirstValueFromStateZero)
{
    std::uint32_t state = 0;
    const float value = nextNoise (state);
    EXPECT_EQ (state, 1013904223u);
    // From state 0 the next state is just the increment. Its upper 24 bits are 1013904223 / 256
    // rounded down, or 3960563, and dividing by 2^23 and subtracting 1 maps them to the range from
    // -1 up to 1.
    EXPECT_EQ (value, static_cast<float> (3960563.0 / 8388608.0 - 1.0));
    EXPECT_NEAR (value, -0.5279, 1.0e-4);
}

TEST (NextNoise, CoversMinusOneUpToJustBelowOne)
{
    std::uint32_t state = stateBefore (0x000000FFu);  // upper 24 bits of the next state all zero
    EXPECT_EQ (nextNoise (state), -1.0f);
    EXPECT_EQ (state, 0x000000FFu);

    state = stateBefore (0xFFFFFFFFu);
    // With all upper bits set the value is 16777215 / 8388608 - 1, one grid step below 1.
    EXPECT_EQ (nextNoise (state), 1.0f - 1.0f / 8388608.0f);
}

TEST (NextNoise, LongRunStaysInRangeOnTheGridWithZeroMean)
{
    // A fixed start keeps the statistics identical on every run. For 262144 independent values the
    // mean would scatter by about 0.001, well inside the tolerance of 0.01.
    std::uint32_t state = 0x9E3779B9u;
    double sum = 0.0, sumOfSquares = 0.0;
    const int count = 1 << 18;

    for (int i = 0; i < count; ++i)
    {
        const float x = nextNoise (state);
        ASSERT_GE (x, -1.0f);
        ASSERT_LT (x, 1.0f);
        const double steps = (static_cast<double> (x) + 1.0) * 8388608.0;
        ASSERT_EQ (steps, std::floor (steps)) << "not a multiple of 2^-23: " << x;
        sum += x;
        sumOfSquares += static_cast<double> (x) * x;
    }

    EXPECT_NEAR (sum / count, 0.0, 0.01);
    EXPECT_NEAR (sumOfSquares / count, 1.0 / 3.0, 0.01);  // variance of a uniform [-1, 1)
}

TEST (AdvancePhase, AddsTheIncrementAndWrapsOnce)
{
    struct Case { double phase, increment, expected; };
    // 0.9 + 0.2 passes 1 and leaves 0.1. 0.75 + 0.25 is exactly 1 in binary and must give 0, since
    // a phase of 1 lies outside the range.
    for (const auto c : { Case { 0.9, 0.2, 0.1 }, Case { 0.25, 0.5, 0.75 }, Case { 0.75, 0.25, 0.0 },
                          Case { 0.0, 0.001, 0.001 }, Case { 0.999, 0.0, 0.999 } })
    {
        double phase = c.phase;
        const double returned = advancePhase (phase, c.increment);
        EXPECT_NEAR (phase, c.expected, 1.0e-12) << c.phase << " + " << c.increment;
        // The function returns the phase after the step, not the one before it.
        EXPECT_EQ (returned, phase);
        EXPECT_GE (phase, 0.0);
        EXPECT_LT (phase, 1.0);
    }
}
