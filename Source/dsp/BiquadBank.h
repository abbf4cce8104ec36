#pragma once

#include "Biquad.h"
#include "VectorMaths.h"

#include <cstddef>

// Runs several Biquad sections side by side over a stretch of samples, four
// (with AVX2) or two at a time in one vector register. Each section's
// recursion waits on its own previous output; run together, the sections'
// waits overlap. Every section computes exactly what Biquad::process
// computes, sample for sample.
//
// The inputs come from a source called once per sample, source (i, x), which
// writes sample i's input of section k into x[k]. A source that computes its
// inputs on the spot (rather than reading them from arrays) runs in the same
// loop as the filters, and its own recursions overlap theirs too.
namespace BiquadBank
{
    namespace detail
    {
        typedef double Pair __attribute__ ((vector_size (16)));

        struct Pairs
        {
            Pair b0, b1, b2, a1, a2, z1, z2;
        };

        inline Pairs loadPair (const Biquad& first, const Biquad& second) noexcept
        {
            return { Pair { first.b0, second.b0 }, Pair { first.b1, second.b1 }, Pair { first.b2, second.b2 },
                     Pair { first.a1, second.a1 }, Pair { first.a2, second.a2 },
                     Pair { first.z1, second.z1 }, Pair { first.z2, second.z2 } };
        }

        template <std::size_t numSections, typename Source>
        void processPairs (Biquad* const (&sections)[numSections], Source& source,
                           float* const (&outputs)[numSections], int numSamples) noexcept
        {
            static_assert (numSections % 2 == 0, "sections run in pairs");
            constexpr std::size_t numPairs = numSections / 2;

            Pairs pairs[numPairs];
            for (std::size_t p = 0; p < numPairs; ++p)
                pairs[p] = loadPair (*sections[2 * p], *sections[2 * p + 1]);

            for (int i = 0; i < numSamples; ++i)
            {
                float x[numSections];
                source (i, x);

                for (std::size_t p = 0; p < numPairs; ++p)
                {
                    auto& f = pairs[p];
                    const Pair input { x[2 * p], x[2 * p + 1] };
                    const Pair y = f.b0 * input + f.z1;
                    f.z1 = (f.b1 * input - f.a1 * y) + f.z2;
                    f.z2 = f.b2 * input - f.a2 * y;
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

       #if defined (__x86_64__)
        struct Quad
        {
            __m256d b0, b1, b2, a1, a2, z1, z2;
        };

        __attribute__ ((target ("avx2"))) inline Quad loadQuad (const Biquad* const* s) noexcept
        {
            return { _mm256_setr_pd (s[0]->b0, s[1]->b0, s[2]->b0, s[3]->b0), _mm256_setr_pd (s[0]->b1, s[1]->b1, s[2]->b1, s[3]->b1),
                     _mm256_setr_pd (s[0]->b2, s[1]->b2, s[2]->b2, s[3]->b2), _mm256_setr_pd (s[0]->a1, s[1]->a1, s[2]->a1, s[3]->a1),
                     _mm256_setr_pd (s[0]->a2, s[1]->a2, s[2]->a2, s[3]->a2), _mm256_setr_pd (s[0]->z1, s[1]->z1, s[2]->z1, s[3]->z1),
                     _mm256_setr_pd (s[0]->z2, s[1]->z2, s[2]->z2, s[3]->z2) };
        }

        // Four sections to a register; lanes past the last section run a
        // pass-through section on silence, and are neither read nor kept.
        template <std::size_t numSections, typename Source>
        __attribute__ ((target ("avx2"))) void processQuads (Biquad* const (&sections)[numSections], Source& source,
                                                            float* const (&outputs)[numSections], int numSamples) noexcept
        {
            constexpr std::size_t numQuads = (numSections + 3) / 4;
            const Biquad passThrough;
            const Biquad* lanes[4 * numQuads];
            for (std::size_t k = 0; k < 4 * numQuads; ++k)
                lanes[k] = k < numSections ? sections[k] : &passThrough;

            Quad quads[numQuads];
            for (std::size_t q = 0; q < numQuads; ++q)
                quads[q] = loadQuad (lanes + 4 * q);

            for (int i = 0; i < numSamples; ++i)
            {
                float x[4 * numQuads] {};
                source (i, x);

                for (std::size_t q = 0; q < numQuads; ++q)
                {
                    auto& f = quads[q];
                    const __m256d input = _mm256_cvtps_pd (_mm_setr_ps (x[4 * q], x[4 * q + 1], x[4 * q + 2], x[4 * q + 3]));
                    const __m256d y = _mm256_add_pd (_mm256_mul_pd (f.b0, input), f.z1);
                    f.z1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (f.b1, input), _mm256_mul_pd (f.a1, y)), f.z2);
                    f.z2 = _mm256_sub_pd (_mm256_mul_pd (f.b2, input), _mm256_mul_pd (f.a2, y));

                    float results[4];
                    _mm_storeu_ps (results, _mm256_cvtpd_ps (y));
                    for (std::size_t lane = 0; lane < 4 && 4 * q + lane < numSections; ++lane)
                        outputs[4 * q + lane][i] = results[lane];
                }
            }

            for (std::size_t q = 0; q < numQuads; ++q)
            {
                double z1[4], z2[4];
                _mm256_storeu_pd (z1, quads[q].z1);
                _mm256_storeu_pd (z2, quads[q].z2);
                for (std::size_t lane = 0; lane < 4 && 4 * q + lane < numSections; ++lane)
                {
                    sections[4 * q + lane]->z1 = z1[lane];
                    sections[4 * q + lane]->z2 = z2[lane];
                }
            }
        }
       #endif
    }

    // outputs[k] receives the output of sections[k]; see above for the source.
    template <std::size_t numSections, typename Source>
    void process (Biquad* const (&sections)[numSections], Source&& source,
                  float* const (&outputs)[numSections], int numSamples) noexcept
    {
       #if defined (__x86_64__)
        if (vectorMaths::hasAvx2())
        {
            detail::processQuads (sections, source, outputs, numSamples);
            return;
        }
       #endif

        detail::processPairs (sections, source, outputs, numSamples);
    }
}
