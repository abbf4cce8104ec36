#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Element-wise sin, exp, log1p and tanh of doubles, a vector of `lanes` at a
// time, for platforms without glibc's vector maths library. Plain arithmetic
// in GCC's vector extensions: each function compiles to whatever vector unit
// its caller was compiled for, so one caller built for AVX2 and one for plain
// x86-64 give the two speeds from one source.
//
// Each result is within a few units in the last place of the correctly
// rounded value, and depends on its own input only. The arrays hold whole
// vectors: n must be a multiple of lanes.
namespace portableVectorMaths
{
    template <int lanes>
    struct Vectors
    {
        typedef double Real __attribute__ ((vector_size (8 * lanes)));
        typedef std::uint64_t Bits __attribute__ ((vector_size (8 * lanes)));
        typedef std::int64_t Integer __attribute__ ((vector_size (8 * lanes)));
    };

    template <int lanes> using Real = typename Vectors<lanes>::Real;
    template <int lanes> using Bits = typename Vectors<lanes>::Bits;
    template <int lanes> using Integer = typename Vectors<lanes>::Integer;

    namespace detail
    {
        template <int lanes>
        __attribute__ ((always_inline)) inline Real<lanes> splat (double value) noexcept
        {
            return Real<lanes> {} + value;
        }

        template <int lanes>
        __attribute__ ((always_inline)) inline Bits<lanes> bits (Real<lanes> x) noexcept
        {
            Bits<lanes> result;
            std::memcpy (&result, &x, sizeof result);
            return result;
        }

        template <int lanes>
        __attribute__ ((always_inline)) inline Real<lanes> fromBits (Bits<lanes> b) noexcept
        {
            Real<lanes> result;
            std::memcpy (&result, &b, sizeof result);
            return result;
        }

        // mask is a comparison's result: all ones where true, zeros where false.
        template <int lanes>
        __attribute__ ((always_inline)) inline Real<lanes> select (Integer<lanes> mask, Real<lanes> ifTrue, Real<lanes> ifFalse) noexcept
        {
            const auto m = reinterpret_cast<Bits<lanes>&> (mask);
            return fromBits<lanes> ((bits<lanes> (ifTrue) & m) | (bits<lanes> (ifFalse) & ~m));
        }

        constexpr std::uint64_t signBit = 0x8000000000000000u;
        constexpr std::uint64_t mantissaBits = 0x000fffffffffffffu;

        template <int lanes>
        __attribute__ ((always_inline)) inline Real<lanes> abs (Real<lanes> x) noexcept
        {
            return fromBits<lanes> (bits<lanes> (x) & ~signBit);
        }

        // x rounded to the nearest whole number, for |x| < 2^51: adding and
        // taking away 1.5 * 2^52 leaves no fraction bits. The whole number
        // itself is in the low bits of the sum.
        constexpr double roundingShift = 6755399441055744.0;

        // The polynomial with these coefficients, highest power first.
        template <int lanes, std::size_t numCoefficients>
        __attribute__ ((always_inline)) inline Real<lanes> polynomial (Real<lanes> x, const double (&c)[numCoefficients]) noexcept
        {
            auto y = splat<lanes> (c[0]);
            for (std::size_t k = 1; k < numCoefficients; ++k)
                y = y * x + c[k];
            return y;
        }

        // exp (x) for x up to 709; below -708.3 the result is zero.
        // exp (x) = 2^n exp (r), with r = x - n ln 2 in [-ln 2 / 2, ln 2 / 2]
        // and exp (r) from its Taylor series to r^13.
        template <int lanes>
        __attribute__ ((always_inline)) inline Real<lanes> exp (Real<lanes> x) noexcept
        {
            constexpr double log2e = 1.44269504088896338700, ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
            constexpr double taylor[] { 1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                                        1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0,
                                        1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 };

            const auto tooSmall = x < -708.3;
            x = select<lanes> (x > 709.0, splat<lanes> (709.0), x);
            const auto shifted = x * log2e + roundingShift;
            const auto n = shifted - roundingShift;
            const auto r = (x - n * ln2High) - n * ln2Low;

            // The sum's mantissa holds 2^51 + n.
            const auto exponent = ((bits<lanes> (shifted) & mantissaBits) - (std::uint64_t { 1 } << 51) + 1023) << 52;
            const auto scaled = polynomial<lanes> (r, taylor) * fromBits<lanes> (exponent);
            return select<lanes> (tooSmall, splat<lanes> (0.0), scaled);
        }

        // log1p (x) for x > -1 (finite): with 1 + x = 2^k m, m in
        // [sqrt(2)/2, sqrt(2)), log1p (x) = k ln 2 + log (m) + c, where c
        // restores what rounding 1 + x lost. log (m) is fdlibm's: with
        // f = m - 1 and s = f / (2 + f), log (m) = f - (f^2/2 - s (f^2/2 + R (s^2))).
        template <int lanes>
        __attribute__ ((always_inline)) inline Real<lanes> log1p (Real<lanes> x) noexcept
        {
            constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
            constexpr double lg[] { 1.479819860511658591e-01, 1.531383769920937332e-01, 1.818357216161805012e-01,
                                    2.222219843214978396e-01, 2.857142874366239149e-01, 3.999999999940941908e-01,
                                    6.666666666666735130e-01 };

            const auto u = x + 1.0;
            const auto c = (x - (u - 1.0)) / u;

            // u = 2^k m, on the bits: the offset carries a mantissa of
            // sqrt(2) or more into the exponent, and m's exponent is then
            // set back so that m lies in [sqrt(2)/2, sqrt(2)).
            constexpr std::uint64_t halfRootTwo = 0x3fe6a09e00000000u, one = 0x3ff0000000000000u;
            const auto ubits = bits<lanes> (u) + (one - halfRootTwo);
            const auto k = __builtin_convertvector (ubits >> 52, Integer<lanes>) - 1023;
            const auto m = fromBits<lanes> ((ubits & mantissaBits) + halfRootTwo);

            const auto f = m - 1.0;
            const auto s = f / (f + 2.0);
            const auto z = s * s;
            const auto R = polynomial<lanes> (z, lg) * z;
            const auto halfSquare = 0.5 * f * f;

            const auto kReal = __builtin_convertvector (k, Real<lanes>);
            return kReal * ln2High + ((f - (halfSquare - s * (halfSquare + R))) + (kReal * ln2Low + c));
        }

        // sin (x) for |x| below about 10^6: x = n pi/2 + r with |r| <= pi/4
        // (pi/2 split into three parts), then the sine or cosine series of r
        // as the quadrant n mod 4 asks, with its sign.
        template <int lanes>
        __attribute__ ((always_inline)) inline Real<lanes> sin (Real<lanes> x) noexcept
        {
            constexpr double twoOverPi = 6.36619772367581382433e-01;
            constexpr double pio2First = 1.57079632673412561417e+00, pio2Second = 6.07710050630396597660e-11,
                             pio2Third = 2.02226624879595063154e-21;
            constexpr double sines[] { 1.58962301576546568060e-10, -2.50507477628578072866e-8, 2.75573136213857245213e-6,
                                       -1.98412698295895385996e-4, 8.33333333332211858878e-3, -1.66666666666666307295e-1 };
            constexpr double cosines[] { -1.13585365213876817300e-11, 2.08757008419747316778e-9, -2.75573141792967388112e-7,
                                         2.48015872888517045348e-5, -1.38888888888730564116e-3, 4.16666666666665929218e-2 };

            const auto shifted = x * twoOverPi + roundingShift;
            const auto n = shifted - roundingShift;
            const auto r = ((x - n * pio2First) - n * pio2Second) - n * pio2Third;
            const auto quadrant = bits<lanes> (shifted);

            const auto z = r * r;
            const auto sine = r + r * z * polynomial<lanes> (z, sines);
            const auto cosine = (1.0 - 0.5 * z) + z * z * polynomial<lanes> (z, cosines);

            const auto odd = __builtin_convertvector (quadrant & 1, Integer<lanes>) != 0;
            const auto negative = (quadrant & 2) << 62;
            return fromBits<lanes> (bits<lanes> (select<lanes> (odd, cosine, sine)) ^ negative);
        }

        // tanh (x): a rational function of x^2 below 0.625, 1 - 2 / (exp (2|x|) + 1)
        // above (which is 1 from 22 on); both of |x|, with the sign of x put back.
        template <int lanes>
        __attribute__ ((always_inline)) inline Real<lanes> tanh (Real<lanes> x) noexcept
        {
            constexpr double numerator[] { -9.64399179425052238628e-1, -9.92877231001918586564e1, -1.61468768441708447952e3 };
            constexpr double denominator[] { 1.0, 1.12811678491632931402e2, 2.23548839060100448583e3, 4.84406305325125486048e3 };

            const auto magnitude = abs<lanes> (x);
            const auto z = x * x;
            const auto small = magnitude + magnitude * z * polynomial<lanes> (z, numerator) / polynomial<lanes> (z, denominator);

            const auto e = exp<lanes> (2.0 * select<lanes> (magnitude < 22.0, magnitude, splat<lanes> (22.0)));
            const auto large = 1.0 - 2.0 / (e + 1.0);

            const auto result = select<lanes> (magnitude < 0.625, small, large);
            return fromBits<lanes> (bits<lanes> (result) | (bits<lanes> (x) & signBit));
        }

        enum class Kernel { sin, exp, log1p, tanh };

        // Applies the kernel to each vector of the array, inlined into the
        // caller's loop (and so compiled for the caller's vector unit).
        template <int lanes, Kernel kernel>
        __attribute__ ((always_inline)) inline void apply (const double* in, double* out, int n) noexcept
        {
            for (int i = 0; i < n; i += lanes)
            {
                Real<lanes> x, y;
                std::memcpy (&x, in + i, sizeof x);

                if constexpr (kernel == Kernel::sin)        y = sin<lanes> (x);
                else if constexpr (kernel == Kernel::exp)   y = exp<lanes> (x);
                else if constexpr (kernel == Kernel::log1p) y = log1p<lanes> (x);
                else                                        y = tanh<lanes> (x);

                std::memcpy (out + i, &y, sizeof y);
            }
        }
    }

    template <int lanes>
    __attribute__ ((always_inline)) inline void sin (const double* in, double* out, int n) noexcept   { detail::apply<lanes, detail::Kernel::sin> (in, out, n); }

    template <int lanes>
    __attribute__ ((always_inline)) inline void exp (const double* in, double* out, int n) noexcept   { detail::apply<lanes, detail::Kernel::exp> (in, out, n); }

    template <int lanes>
    __attribute__ ((always_inline)) inline void log1p (const double* in, double* out, int n) noexcept { detail::apply<lanes, detail::Kernel::log1p> (in, out, n); }

    template <int lanes>
    __attribute__ ((always_inline)) inline void tanh (const double* in, double* out, int n) noexcept  { detail::apply<lanes, detail::Kernel::tanh> (in, out, n); }
}
