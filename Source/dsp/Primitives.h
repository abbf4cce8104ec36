#pragma once

#include "VectorMaths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The small pieces every voice is built from. Which steps run in single and
// which in double precision is part of the sound: keep it as it is.

inline constexpr double twoPi = 6.283185307179586;

inline constexpr double defaultSampleRate = 44100.0;

// The longest stretch of samples a voice renders at once. Chunk arrays hold
// chunkCapacity elements: whole vectors for the vector maths functions.
inline constexpr int maxChunkLength = 32;
inline constexpr int chunkCapacity = vectorMaths::paddedLength (maxChunkLength);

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

namespace noiseDetail
{
    typedef std::uint32_t Lanes __attribute__ ((vector_size (16)));
    typedef std::int32_t IntLanes __attribute__ ((vector_size (16)));
    typedef float FloatLanes __attribute__ ((vector_size (16)));

    inline constexpr int lanes = 4;
    inline constexpr std::uint32_t multiplier = 1664525u;
    inline constexpr std::uint32_t increment = 1013904223u;

    // Steps k times at once: the state after k steps is multiplierAfter (k) * s + incrementAfter (k).
    constexpr std::uint32_t multiplierAfter (int k) { return k == 0 ? 1u : multiplier * multiplierAfter (k - 1); }
    constexpr std::uint32_t incrementAfter (int k) { return k == 0 ? 0u : multiplier * incrementAfter (k - 1) + increment; }
}

// The next numSamples values of nextNoise (state), exactly, four generator
// steps at a time. Writes whole groups of four: `out` holds numSamples
// rounded up to a multiple of four, and numSamples is at least 1.
inline void fillNoise (std::uint32_t& state, float* out, int numSamples) noexcept
{
    using namespace noiseDetail;
    constexpr Lanes firstSteps { multiplierAfter (1), multiplierAfter (2), multiplierAfter (3), multiplierAfter (4) };
    constexpr Lanes firstIncrements { incrementAfter (1), incrementAfter (2), incrementAfter (3), incrementAfter (4) };
    constexpr std::uint32_t jump = multiplierAfter (lanes), jumpIncrement = incrementAfter (lanes);

    Lanes states = firstSteps * state + firstIncrements;
    Lanes last = states;

    for (int i = 0; i < numSamples; i += lanes)
    {
        const auto values = __builtin_convertvector (__builtin_convertvector (states >> 8, IntLanes), FloatLanes);
        const FloatLanes noise = values * (1.0f / 8388608.0f) - 1.0f;
        __builtin_memcpy (out + i, &noise, sizeof (noise));
        last = states;
        states = states * jump + jumpIncrement;
    }

    state = last[(numSamples - 1) % lanes];
}

// Advances an oscillator phase in cycles and wraps it into [0, 1).
inline double advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
    return phase;
}

// The sines of an oscillator swept by an envelope, over a chunk: sample i runs
// at (sweeps[i] * sweepDepth + 1) * frequency, its phase advancing and wrapping
// as advancePhase does. The divisions and sines run a vector at a time;
// `sines` must hold chunkCapacity elements.
inline void sweptSines (const float* sweeps, double sweepDepth, float frequency, double sampleRate,
                        double& phase, double* sines, int numSamples) noexcept
{
    double increments[chunkCapacity], angles[chunkCapacity] {};

    for (int i = 0; i < numSamples; ++i)
        increments[i] = (static_cast<double> (sweeps[i]) * sweepDepth + 1.0) * static_cast<double> (frequency) / sampleRate;

    double p = phase;
    for (int i = 0; i < numSamples; ++i)
        angles[i] = twoPi * advancePhase (p, increments[i]);
    phase = p;

    vectorMaths::sin (angles, sines, numSamples);
}
