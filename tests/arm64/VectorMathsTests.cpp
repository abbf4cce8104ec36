#include "dsp/VectorMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// The engine's vector maths as the 64-bit ARM build runs them (the portable
// kernels in Advanced SIMD registers), against glibc's scalar functions:
// within two units in the last place of the correctly rounded result over
// the ranges the engine uses and well beyond them, with every element of a
// padded array computed from its own input.
namespace
{
    using ArrayFunction = void (*) (const double*, double*, int) noexcept;
    using ScalarFunction = double (*) (double);

    struct Case
    {
        const char* name;
        ArrayFunction function;
        ScalarFunction reference;
        double low, high;
    };

    const Case cases[] {
        { "sin over a cycle", vectorMaths::sin, [] (double x) { return std::sin (x); }, 0.0, 6.3 },
        { "sin far out", vectorMaths::sin, [] (double x) { return std::sin (x); }, -1.0e5, 1.0e5 },
        { "exp", vectorMaths::exp, [] (double x) { return std::exp (x); }, -700.0, 700.0 },
        { "exp near 0", vectorMaths::exp, [] (double x) { return std::exp (x); }, -1.0, 1.0 },
        { "log1p of 0 to 1", vectorMaths::log1p, [] (double x) { return std::log1p (x); }, 0.0, 1.0 },
        { "log1p near 0", vectorMaths::log1p, [] (double x) { return std::log1p (x); }, -1.0e-9, 1.0e-9 },
        { "log1p wide", vectorMaths::log1p, [] (double x) { return std::log1p (x); }, -0.999, 1.0e6 },
        { "tanh", vectorMaths::tanh, [] (double x) { return std::tanh (x); }, -30.0, 30.0 },
        { "tanh near 0", vectorMaths::tanh, [] (double x) { return std::tanh (x); }, -0.7, 0.7 },
    };

    constexpr double maximumUlps = 2.0;

    // An odd count, so the last vector is part input, part padding.
    constexpr int count = 4099;

    std::vector<double> inputs (double low, double high)
    {
        std::mt19937_64 random (11);
        std::uniform_real_distribution<double> distribution (low, high);
        std::vector<double> x (static_cast<size_t> (vectorMaths::paddedLength (count)));
        for (auto& value : x)
            value = distribution (random);
        x[0] = low;
        x[1] = high;
        return x;
    }
}

TEST (ArmVectorMaths, AgreeWithTheScalarFunctions)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto x = inputs (c.low, c.high);
        std::vector<double> y (x.size());
        c.function (x.data(), y.data(), count);

        double worst = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double expected = c.reference (x[i]);
            const double ulp = std::abs (std::nextafter (expected, INFINITY) - expected);
            worst = std::max (worst, std::abs (y[i] - expected) / ulp);
        }
        EXPECT_LE (worst, maximumUlps);
    }
}

TEST (ArmVectorMaths, EachResultDependsOnItsOwnInputAlone)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto x = inputs (c.low, c.high);
        std::vector<double> whole (x.size());
        c.function (x.data(), whole.data(), count);

        // Each input alone, at the start of an array of its own and in the last lane of a vector.
        for (size_t i = 0; i < x.size(); i += 97)
            for (const int lane : { 0, vectorMaths::padding - 1 })
            {
                double single[vectorMaths::padding] {}, result[vectorMaths::padding] {};
                single[lane] = x[i];
                c.function (single, result, lane + 1);
                ASSERT_EQ (result[lane], whole[i]) << "input " << x[i] << " in lane " << lane;
            }
    }
}

// Values the engine relies on exactly: zeros, saturation and underflow.
TEST (ArmVectorMaths, ExactValuesAndLimits)
{
    struct Exact
    {
        const char* name;
        ArrayFunction function;
        double input, expected;
    };

    const Exact exact[] {
        { "sin (0)", vectorMaths::sin, 0.0, 0.0 },
        { "sin of a tiny value", vectorMaths::sin, 1.0e-300, 1.0e-300 },
        { "exp (0)", vectorMaths::exp, 0.0, 1.0 },
        { "exp underflows to 0", vectorMaths::exp, -800.0, 0.0 },
        { "log1p (0)", vectorMaths::log1p, 0.0, 0.0 },
        { "log1p of a tiny value", vectorMaths::log1p, 1.0e-300, 1.0e-300 },
        { "tanh (0)", vectorMaths::tanh, 0.0, 0.0 },
        { "tanh (-0)", vectorMaths::tanh, -0.0, -0.0 },
        { "tanh saturates up", vectorMaths::tanh, 30.0, 1.0 },
        { "tanh saturates down", vectorMaths::tanh, -30.0, -1.0 },
    };

    for (const auto& e : exact)
    {
        double x[vectorMaths::padding] {}, y[vectorMaths::padding] {};
        x[0] = e.input;
        e.function (x, y, 1);
        EXPECT_EQ (y[0], e.expected) << e.name;
        EXPECT_EQ (std::signbit (y[0]), std::signbit (e.expected)) << e.name;
    }
}
