#pragma once

// The portable vector maths compiled for AVX2, four doubles at a time: call
// only on a processor that has AVX2. n must be a multiple of 4.
namespace portableVectorMaths::avx2
{
    void sin (const double* in, double* out, int n) noexcept;
    void exp (const double* in, double* out, int n) noexcept;
    void log1p (const double* in, double* out, int n) noexcept;
    void tanh (const double* in, double* out, int n) noexcept;
}
