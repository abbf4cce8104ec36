#include "PortableVectorMathsAvx2.h"

#include <cstdint>
#include <cstring>

// Everything below is compiled for AVX2; only processors that have it call in.
#pragma GCC target ("avx2")

#include "PortableVectorMaths.h"

namespace portableVectorMaths::avx2
{
    void sin (const double* in, double* out, int n) noexcept   { portableVectorMaths::sin<4> (in, out, n); }
    void exp (const double* in, double* out, int n) noexcept   { portableVectorMaths::exp<4> (in, out, n); }
    void log1p (const double* in, double* out, int n) noexcept { portableVectorMaths::log1p<4> (in, out, n); }
    void tanh (const double* in, double* out, int n) noexcept  { portableVectorMaths::tanh<4> (in, out, n); }
}
