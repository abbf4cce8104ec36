#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The small pieces every voice is built from. Which steps run in single and
// which in double precision is part of the sound: keep it as it is.

inline constexpr double twoPi = 6.283185307179586;

inline constexpr double defaultSampleRate = 44100.0;

// Per-sample multiplier under which an amplitude falls by 60 dB in `seconds`
// (the constant is ln 0.001). Times are floored at 0.1 ms.
inline float decayCoefficient (float seconds, double sampleRate) noexcept
{
    const double time = std::max (static_cast<double> (seconds), 0.0001);
    return static_cast<float> (std::exp (-6.90775527898 / (time * sampleRate)));
}

// 32-bit linear congruential noise, uniform on the multiples of 2^-23 in [-1, 1).
inline float nextNoise (std::uint32_t& state) noexcept
{
    state = state * 1664525u + 1013904223u;
    return static_cast<float> (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

// Advances an oscillator phase in cycles and wraps it into [0, 1).
inline double advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
    return phase;
}

inline float sineOf (double phase) noexcept
{
    return static_cast<float> (std::sin (twoPi * phase));
}
