#include "Biquad.h"

#include "Primitives.h"

#include <algorithm>
#include <cmath>

namespace
{
    struct CookbookTerms
    {
        double cs, alpha, a0;
    };

    // The hats' filters reach 9 kHz, above the Nyquist frequency of rates below
    // 18 kHz, where the cookbook section turns unstable: such a filter stops at
    // 0.45 of the rate. Every rate from 22.05 kHz up is left untouched.
    constexpr double highestFrequencyFraction = 0.45;

    CookbookTerms cookbookTerms (double frequency, double sampleRate, double q) noexcept
    {
        const double w = (twoPi * std::min (frequency, highestFrequencyFraction * sampleRate)) / sampleRate;
        const double cs = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * q);
        return { cs, alpha, 1.0 + alpha };
    }
}

void Biquad::setHighPass (double frequency, double sampleRate, double q) noexcept
{
    const auto t = cookbookTerms (frequency, sampleRate, q);
    b0 = (0.5 * (1.0 + t.cs)) / t.a0;
    b1 = -(1.0 + t.cs) / t.a0;
    b2 = b0;
    a1 = -2.0 * t.cs / t.a0;
    a2 = (1.0 - t.alpha) / t.a0;
}

void Biquad::setBandPass (double frequency, double sampleRate, double q) noexcept
{
    const auto t = cookbookTerms (frequency, sampleRate, q);
    b0 = t.alpha / t.a0;
    b1 = 0.0;
    b2 = -t.alpha / t.a0;
    a1 = -2.0 * t.cs / t.a0;
    a2 = (1.0 - t.alpha) / t.a0;
}
