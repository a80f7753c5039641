// The show's elementary functions: sine, cosine, arc sine, arc tangent,
// exponential, logarithm and the power of two, computed from IEEE additions,
// multiplications, divisions and square roots only, so that every build (GCC
// or clang, Linux's C library or Windows', 64-bit or 32-bit with SSE2) gets
// the same bits. The platforms' own libraries differ in the last bit of many
// results (and 32-bit Windows' go through the x87 unit), which moves mesh
// vertices and texture bytes from one build to the next.
//
// The polynomials are the classic fdlibm kernels; results are within one unit
// in the last place of the true value (two for asin) (tests compare them with the C
// library's over the ranges the show uses). Float overloads round the double
// result once, as a float function that is correctly rounded would.
#pragma once

namespace maths {
double sin(double x);
double cos(double x);
double asin(double x); // |x| <= 1
double atan(double x);
double exp(double x);
double log(double x); // x > 0
double pow2(double x); // 2^x, exact for whole x

inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline float atan(float x) { return static_cast<float>(atan(static_cast<double>(x))); }
inline float exp(float x) { return static_cast<float>(exp(static_cast<double>(x))); }
inline float log(float x) { return static_cast<float>(log(static_cast<double>(x))); }
} // namespace maths
