#pragma once

#include "Biquad.h"

#include <cstddef>

// Runs several Biquad sections side by side over a stretch of samples, two at
// a time in one vector register. Each section's recursion waits on its own
// previous output; run together, the sections' waits overlap. Every section
// computes exactly what Biquad::process computes, sample for sample.
namespace BiquadBank
{
    namespace detail
    {
        typedef double Pair __attribute__ ((vector_size (16)));

        struct Pairs
        {
            Pair b0, b1, b2, a1, a2, z1, z2;
        };

        inline Pairs load (const Biquad& first, const Biquad& second) noexcept
        {
            return { Pair { first.b0, second.b0 }, Pair { first.b1, second.b1 }, Pair { first.b2, second.b2 },
                     Pair { first.a1, second.a1 }, Pair { first.a2, second.a2 },
                     Pair { first.z1, second.z1 }, Pair { first.z2, second.z2 } };
        }
    }

    // inputs[k] and outputs[k] belong to sections[k].
    template <std::size_t numSections>
    void process (Biquad* const (&sections)[numSections], const float* const (&inputs)[numSections],
                  float* const (&outputs)[numSections], int numSamples) noexcept
    {
        static_assert (numSections % 2 == 0, "sections run in pairs");
        using namespace detail;
        constexpr std::size_t numPairs = numSections / 2;

        Pairs pairs[numPairs];
        for (std::size_t p = 0; p < numPairs; ++p)
            pairs[p] = load (*sections[2 * p], *sections[2 * p + 1]);

        for (int i = 0; i < numSamples; ++i)
        {
            for (std::size_t p = 0; p < numPairs; ++p)
            {
                auto& f = pairs[p];
                const Pair x { inputs[2 * p][i], inputs[2 * p + 1][i] };
                const Pair y = f.b0 * x + f.z1;
                f.z1 = (f.b1 * x - f.a1 * y) + f.z2;
                f.z2 = f.b2 * x - f.a2 * y;
                outputs[2 * p][i] = static_cast<float> (y[0]);
                outputs[2 * p + 1][i] = static_cast<float> (y[1]);
            }
        }

        for (std::size_t p = 0; p < numPairs; ++p)
        {
            sections[2 * p]->z1 = pairs[p].z1[0];
            sections[2 * p]->z2 = pairs[p].z2[0];
            sections[2 * p + 1]->z1 = pairs[p].z1[1];
            sections[2 * p + 1]->z2 = pairs[p].z2[1];
        }
    }
}
