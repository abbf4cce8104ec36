#include "Biquad.h"

#include "Primitives.h"

#include <cmath>

namespace
{
    struct CookbookTerms
    {
        double cs, alpha, a0;
    };

    CookbookTerms cookbookTerms (double frequency, double sampleRate, double q) noexcept
    {
        const double w = (twoPi * frequency) / sampleRate;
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
