#pragma once

#include <cmath>

#if defined (__x86_64__)
 #include <immintrin.h>
#endif

// Element-wise sin, exp, log1p and tanh over short arrays of doubles, a vector
// at a time, on the widest vector unit the processor has: by glibc's vector
// maths library (libmvec) where there is one, and by our own portable kernels
// elsewhere (Windows, 64-bit ARM). Each result agrees with the scalar function
// within a few units in the last place, and depends on its own input only:
// the same input gives the same result wherever it sits in an array.
//
// The functions read and write whole vectors: arrays must hold n rounded up to
// a multiple of vectorMaths::padding elements, and the elements past n are
// computed too (from whatever finite values they hold).
namespace vectorMaths
{
    inline constexpr int padding = 8;

    constexpr int paddedLength (int n) noexcept { return (n + padding - 1) / padding * padding; }
}

#if defined (__x86_64__)

namespace vectorMaths::detail
{
    enum class Unit { sse2, avx2, avx512 };

    inline Unit detectUnit() noexcept
    {
        __builtin_cpu_init();
        if (__builtin_cpu_supports ("avx512f"))
            return Unit::avx512;
        if (__builtin_cpu_supports ("avx2"))
            return Unit::avx2;
        return Unit::sse2;
    }

    // Decided once, when the library is loaded, never on the audio thread.
    inline const Unit unit = detectUnit();
}

namespace vectorMaths
{
    // Whether the processor has AVX2, for the few loops written for it.
    inline bool hasAvx2() noexcept { return detail::unit != detail::Unit::sse2; }
}

#endif

#if defined (__x86_64__) && defined (__GLIBC__)

namespace vectorMaths::detail
{
    extern "C"
    {
        __m128d _ZGVbN2v_sin (__m128d) noexcept;
        __m128d _ZGVbN2v_exp (__m128d) noexcept;
        __m128d _ZGVbN2v_log1p (__m128d) noexcept;
        __m128d _ZGVbN2v_tanh (__m128d) noexcept;
    }

    using Sse2Function = __m128d (*) (__m128d) noexcept;

    inline void applySse2 (Sse2Function function, const double* in, double* out, int n) noexcept
    {
        for (int i = 0; i < n; i += 2)
            _mm_storeu_pd (out + i, function (_mm_loadu_pd (in + i)));
    }

    // The AVX code is compiled for its instruction set alone; clang knows no
    // GCC target pragma and has an attribute pragma instead.
   #if defined (__clang__)
    #pragma clang attribute push (__attribute__ ((target ("avx2"))), apply_to = function)
   #else
    #pragma GCC push_options
    #pragma GCC target ("avx2")
   #endif
    extern "C"
    {
        __m256d _ZGVdN4v_sin (__m256d) noexcept;
        __m256d _ZGVdN4v_exp (__m256d) noexcept;
        __m256d _ZGVdN4v_log1p (__m256d) noexcept;
        __m256d _ZGVdN4v_tanh (__m256d) noexcept;
    }

    using Avx2Function = __m256d (*) (__m256d) noexcept;

    inline void applyAvx2 (Avx2Function function, const double* in, double* out, int n) noexcept
    {
        for (int i = 0; i < n; i += 4)
            _mm256_storeu_pd (out + i, function (_mm256_loadu_pd (in + i)));
    }
   #if defined (__clang__)
    #pragma clang attribute pop
   #else
    #pragma GCC pop_options
   #endif

   #if defined (__clang__)
    #pragma clang attribute push (__attribute__ ((target ("avx512f"))), apply_to = function)
   #else
    #pragma GCC push_options
    #pragma GCC target ("avx512f")
   #endif
    extern "C"
    {
        __m512d _ZGVeN8v_sin (__m512d) noexcept;
        __m512d _ZGVeN8v_exp (__m512d) noexcept;
        __m512d _ZGVeN8v_log1p (__m512d) noexcept;
        __m512d _ZGVeN8v_tanh (__m512d) noexcept;
    }

    using Avx512Function = __m512d (*) (__m512d) noexcept;

    inline void applyAvx512 (Avx512Function function, const double* in, double* out, int n) noexcept
    {
        for (int i = 0; i < n; i += 8)
            _mm512_storeu_pd (out + i, function (_mm512_loadu_pd (in + i)));
    }
   #if defined (__clang__)
    #pragma clang attribute pop
   #else
    #pragma GCC pop_options
   #endif

    struct Function
    {
        Sse2Function sse2;
        Avx2Function avx2;
        Avx512Function avx512;
    };

    inline void apply (const Function& function, const double* in, double* out, int n) noexcept
    {
        const int length = paddedLength (n);
        switch (unit)
        {
            case Unit::avx512: applyAvx512 (function.avx512, in, out, length); break;
            case Unit::avx2:   applyAvx2 (function.avx2, in, out, length); break;
            case Unit::sse2:   applySse2 (function.sse2, in, out, length); break;
        }
    }

    inline constexpr Function sin   { _ZGVbN2v_sin, _ZGVdN4v_sin, _ZGVeN8v_sin };
    inline constexpr Function exp   { _ZGVbN2v_exp, _ZGVdN4v_exp, _ZGVeN8v_exp };
    inline constexpr Function log1p { _ZGVbN2v_log1p, _ZGVdN4v_log1p, _ZGVeN8v_log1p };
    inline constexpr Function tanh  { _ZGVbN2v_tanh, _ZGVdN4v_tanh, _ZGVeN8v_tanh };
}

namespace vectorMaths
{
    inline void sin (const double* in, double* out, int n) noexcept   { detail::apply (detail::sin, in, out, n); }
    inline void exp (const double* in, double* out, int n) noexcept   { detail::apply (detail::exp, in, out, n); }
    inline void log1p (const double* in, double* out, int n) noexcept { detail::apply (detail::log1p, in, out, n); }
    inline void tanh (const double* in, double* out, int n) noexcept  { detail::apply (detail::tanh, in, out, n); }
}

#elif defined (__x86_64__)

#include "PortableVectorMaths.h"
#include "PortableVectorMathsAvx2.h"

// The portable kernels, compiled for plain x86-64 (SSE2, here) and for AVX2
// (in their own file). A processor with AVX-512 runs the AVX2 code.
namespace vectorMaths::detail
{
    using ArrayFunction = void (*) (const double*, double*, int) noexcept;

    template <ArrayFunction sse2, ArrayFunction avx2>
    inline void apply (const double* in, double* out, int n) noexcept
    {
        const int length = paddedLength (n);
        if (unit == Unit::sse2)
            sse2 (in, out, length);
        else
            avx2 (in, out, length);
    }
}

namespace vectorMaths
{
    inline void sin (const double* in, double* out, int n) noexcept   { detail::apply<portableVectorMaths::sin<2>, portableVectorMaths::avx2::sin> (in, out, n); }
    inline void exp (const double* in, double* out, int n) noexcept   { detail::apply<portableVectorMaths::exp<2>, portableVectorMaths::avx2::exp> (in, out, n); }
    inline void log1p (const double* in, double* out, int n) noexcept { detail::apply<portableVectorMaths::log1p<2>, portableVectorMaths::avx2::log1p> (in, out, n); }
    inline void tanh (const double* in, double* out, int n) noexcept  { detail::apply<portableVectorMaths::tanh<2>, portableVectorMaths::avx2::tanh> (in, out, n); }
}

#elif defined (__aarch64__)

#include "PortableVectorMaths.h"

// The portable kernels two doubles at a time: one Advanced SIMD register,
// which every 64-bit ARM processor has.
namespace vectorMaths
{
    inline void sin (const double* in, double* out, int n) noexcept   { portableVectorMaths::sin<2> (in, out, paddedLength (n)); }
    inline void exp (const double* in, double* out, int n) noexcept   { portableVectorMaths::exp<2> (in, out, paddedLength (n)); }
    inline void log1p (const double* in, double* out, int n) noexcept { portableVectorMaths::log1p<2> (in, out, paddedLength (n)); }
    inline void tanh (const double* in, double* out, int n) noexcept  { portableVectorMaths::tanh<2> (in, out, paddedLength (n)); }
}

#else

namespace vectorMaths
{
    inline bool hasAvx2() noexcept { return false; }

    inline void sin (const double* in, double* out, int n) noexcept   { for (int i = 0; i < n; ++i) out[i] = std::sin (in[i]); }
    inline void exp (const double* in, double* out, int n) noexcept   { for (int i = 0; i < n; ++i) out[i] = std::exp (in[i]); }
    inline void log1p (const double* in, double* out, int n) noexcept { for (int i = 0; i < n; ++i) out[i] = std::log1p (in[i]); }
    inline void tanh (const double* in, double* out, int n) noexcept  { for (int i = 0; i < n; ++i) out[i] = std::tanh (in[i]); }
}

#endif
