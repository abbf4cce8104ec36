/*
 * Measures how far the portable sin, exp, log1p and tanh stray from the standard library's scalar
 * versions. A table pairs each array function, in an SSE2 and an AVX2 form, with its reference and
 * an input range. One test runs the table over pseudo-random inputs and bounds the worst error in
 * units in the last place. The other checks chosen inputs whose results must be exact, which a
 * tolerance would not prove.
 */
#include "dsp/PortableVectorMaths.h"
#include "dsp/PortableVectorMathsAvx2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// The vector maths the Windows build runs, checked here against glibc's
// scalar functions (within a unit or two in the last place of the correctly
// rounded result), over the ranges the engine uses and well beyond them.
namespace
{
    using ArrayFunction = void (*) (const double*, double*, int) noexcept;
    using ScalarFunction = double (*) (double);

    struct Case
    {
        const char* name;
        ArrayFunction sse2;
        ArrayFunction avx2;
        ScalarFunction reference;
        double low, high;
    };

    // Narrow ranges around 0 accompany the wide ones because few random draws from a wide range
    // land there. The exp range stops at 700 either way, where results are still finite, normal
    // doubles.
    const Case cases[] {
        { "sin over a cycle", portableVectorMaths::sin<2>, portableVectorMaths::avx2::sin, [] (double x) { return std::sin (x); }, 0.0, 6.3 },
        { "sin far out", portableVectorMaths::sin<2>, portableVectorMaths::avx2::sin, [] (double x) { return std::sin (x); }, -1.0e5, 1.0e5 },
        { "exp", portableVectorMaths::exp<2>, portableVectorMaths::avx2::exp, [] (double x) { return std::exp (x); }, -700.0, 700.0 },
        { "exp near 0", portableVectorMaths::exp<2>, portableVectorMaths::avx2::exp, [] (double x) { return std::exp (x); }, -1.0, 1.0 },
        { "log1p of 0 to 1", portableVectorMaths::log1p<2>, portableVectorMaths::avx2::log1p, [] (double x) { return std::log1p (x); }, 0.0, 1.0 },
        { "log1p near 0", portableVectorMaths::log1p<2>, portableVectorMaths::avx2::log1p, [] (double x) { return std::log1p (x); }, -1.0e-9, 1.0e-9 },
        { "log1p wide", portableVectorMaths::log1p<2>, portableVectorMaths::avx2::log1p, [] (double x) { return std::log1p (x); }, -0.999, 1.0e6 },
        { "tanh", portableVectorMaths::tanh<2>, portableVectorMaths::avx2::tanh, [] (double x) { return std::tanh (x); }, -30.0, 30.0 },
        { "tanh near 0", portableVectorMaths::tanh<2>, portableVectorMaths::avx2::tanh, [] (double x) { return std::tanh (x); }, -0.7, 0.7 },
    };

    constexpr double maximumUlps = 2.0;

    // The fixed seed gives the same 16384 values on every run, so a failure can be repeated. Both
    // ends of the range are put in explicitly, as random draws would hardly ever hit them.
    std::vector<double> inputs (double low, double high)
    {
        std::mt19937_64 random (7);
        std::uniform_real_distribution<double> distribution (low, high);
        std::vector<double> x (1 << 14);
        for (auto& value : x)
            value = distribution (random);
        x[0] = low;
        x[1] = high;
        return x;
    }

    // The largest error in units in the last place of the reference value.
    double worstUlps (const Case& c, ArrayFunction function)
    {
        const auto x = inputs (c.low, c.high);
        std::vector<double> y (x.size());
        function (x.data(), y.data(), static_cast<int> (x.size()));

        double worst = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double expected = c.reference (x[i]);
            // The gap to the next double above the reference is the unit. For a reference of 0
            // that gap is the smallest subnormal, so practically nothing but an exact 0 passes
            // there.
            const double ulp = std::abs (std::nextafter (expected, INFINITY) - expected);
            worst = std::max (worst, std::abs (y[i] - expected) / ulp);
        }
        return worst;
    }
}

TEST (PortableVectorMaths, AgreeWithTheScalarFunctionsOnEveryVectorUnit)
{
    // Calling AVX2 code on a processor without it would end the program with an illegal
    // instruction, so those checks depend on what the machine reports.
    const bool hasAvx2 = __builtin_cpu_supports ("avx2");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_LE (worstUlps (c, c.sse2), maximumUlps);
        if (hasAvx2)
        {
            EXPECT_LE (worstUlps (c, c.avx2), maximumUlps);
        }
    }
}

TEST (PortableVectorMaths, ExactValuesAndLimits)
{
    const double x[] { 0.0, -0.0, -800.0, 30.0, -30.0, 1.0e-300, 0.5, -0.5 };
    double sines[8], exps[8], log1ps[8], tanhs[8];
    portableVectorMaths::sin<2> (x, sines, 8);
    portableVectorMaths::exp<2> (x, exps, 8);
    portableVectorMaths::log1p<2> (x, log1ps, 8);
    portableVectorMaths::tanh<2> (x, tanhs, 8);

    EXPECT_EQ (sines[0], 0.0);
    EXPECT_EQ (exps[0], 1.0);
    EXPECT_EQ (log1ps[0], 0.0);
    EXPECT_EQ (tanhs[0], 0.0);
    // Zero and negative zero compare equal, so the sign bit has to be tested separately.
    EXPECT_TRUE (std::signbit (tanhs[1]));
    // e^-800 is below the smallest subnormal double and must become 0. At 30, tanh differs from 1
    // by about 2e-26, far less than a double can resolve.
    EXPECT_EQ (exps[2], 0.0);
    EXPECT_EQ (tanhs[3], 1.0);
    EXPECT_EQ (tanhs[4], -1.0);
    // For so small an input log1p(x) equals x; forming 1 + x first would give 0.
    EXPECT_EQ (log1ps[5], 1.0e-300);
    EXPECT_EQ (tanhs[6], -tanhs[7]);
}
