// The show's elementary functions (see maths.h).
//
//  - bits of a double
//  - sine and cosine: reduction by pi/2 in three parts, the kernels on
//    [-pi/4, pi/4]
//  - arc tangent, arc sine
//  - exponential, power of two, logarithm
#include "core/maths.h"

#include <cmath> // sqrt (IEEE, the same everywhere), isnan, isinf
#include <cstdint>
#include <cstring>

namespace {
// ---- bits of a double ----------------------------------------------------------------

uint64_t bitsOf(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
double fromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
// x * 2^k for k in -1022 ... 1023, exactly.
double scaleByPowerOfTwo(double x, int k) {
    return x * fromBits(static_cast<uint64_t>(k + 1023) << 52);
}

// ---- sine and cosine ----------------------------------------------------------------

// pi/2 in three pieces of 33 bits and their tails: n * piece is exact for
// n below 2^20, so x - n pi/2 loses nothing for the show's angles.
constexpr double invPio2 = 6.36619772367581382433e-01;
constexpr double pio2_1 = 1.57079632673412561417e+00;
constexpr double pio2_2 = 6.07710050630396597660e-11;
constexpr double pio2_2t = 2.02226624879595063154e-21;

// x = n pi/2 + (y0 + y1), |y0 + y1| <= pi/4 or so; returns n mod 4.
int reduceByHalfPi(double x, double& y0, double& y1) {
    double fn = std::nearbyint(x * invPio2);
    double r = x - fn * pio2_1;
    double w = fn * pio2_2;
    double t = r;
    r = t - w;
    w = fn * pio2_2t - ((t - r) - w);
    y0 = r - w;
    y1 = (r - y0) - w;
    return static_cast<int>(static_cast<int64_t>(fn) & 3);
}

constexpr double S1 = -1.66666666666666324348e-01;
constexpr double S2 = 8.33333333332248946124e-03;
constexpr double S3 = -1.98412698298579493134e-04;
constexpr double S4 = 2.75573137070700676789e-06;
constexpr double S5 = -2.50507602534068634195e-08;
constexpr double S6 = 1.58969099521155010221e-10;

double kernelSin(double x, double y) {
    double z = x * x;
    double v = z * x;
    double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

constexpr double C1 = 4.16666666666666019037e-02;
constexpr double C2 = -1.38888888888741095749e-03;
constexpr double C3 = 2.48015872894767294178e-05;
constexpr double C4 = -2.75573143513906633035e-07;
constexpr double C5 = 2.08757232129817482790e-09;
constexpr double C6 = -1.13596475577881948265e-11;

double kernelCos(double x, double y) {
    double z = x * x;
    double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    double ax = std::fabs(x);
    if (ax < 0.3)
        return 1.0 - (0.5 * z - (z * r - x * y));
    // 1 - z/2 loses bits when z/2 nears 1/2; take a quarter of x (cut to 21
    // bits, so 1 - qx is exact) out first.
    double qx = ax > 0.78125 ? 0.28125 : fromBits((bitsOf(ax) - (uint64_t{0x00200000} << 32)) & 0xFFFFFFFF00000000ull);
    double hz = 0.5 * z - qx;
    double a = 1.0 - qx;
    return a - (hz - (z * r - x * y));
}

// ---- arc tangent ---------------------------------------------------------------------

// atan of 0.5, 1, 1.5 and infinity, each as a high part and its tail.
constexpr double atanHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                             1.57079632679489655800e+00};
constexpr double atanLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                             6.12323399573676603587e-17};
constexpr double aT[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                         -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                         6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                         -3.65315727442169155270e-02, 1.62858201153657823623e-02};

// ---- exponential and logarithm --------------------------------------------------------

constexpr double ln2Hi = 6.93147180369123816490e-01;
constexpr double ln2Lo = 1.90821492927058770002e-10;
constexpr double invLn2 = 1.44269504088896338700e+00;
constexpr double P1 = 1.66666666666666019037e-01;
constexpr double P2 = -2.77777777770155933842e-03;
constexpr double P3 = 6.61375632143793436117e-05;
constexpr double P4 = -1.65339022054652515390e-06;
constexpr double P5 = 4.13813679705723846039e-08;

// e^(hi - lo) * 2^k, where hi - lo is within ln2/2 of 0.
double expReduced(double hi, double lo, int k) {
    double r = hi - lo;
    double t = r * r;
    double c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
    if (k == 0)
        return y;
    // Two steps keep 2^k representable at both ends of the range.
    if (k > 1000)
        return scaleByPowerOfTwo(scaleByPowerOfTwo(y, 1000), k - 1000);
    if (k < -1000)
        return scaleByPowerOfTwo(scaleByPowerOfTwo(y, -1000), k + 1000);
    return scaleByPowerOfTwo(y, k);
}

constexpr double Lg1 = 6.666666666666735130e-01;
constexpr double Lg2 = 3.999999999940941908e-01;
constexpr double Lg3 = 2.857142874366239149e-01;
constexpr double Lg4 = 2.222219843214978396e-01;
constexpr double Lg5 = 1.818357216161805012e-01;
constexpr double Lg6 = 1.531383769920937332e-01;
constexpr double Lg7 = 1.479819860511658591e-01;
} // namespace

namespace maths {

double sin(double x) {
    if (std::fabs(x) < 0.7853981633974483) // pi/4
        return kernelSin(x, 0.0);
    if (std::isnan(x) || std::isinf(x))
        return x - x;
    double y0, y1;
    switch (reduceByHalfPi(x, y0, y1)) {
    case 0: return kernelSin(y0, y1);
    case 1: return kernelCos(y0, y1);
    case 2: return -kernelSin(y0, y1);
    default: return -kernelCos(y0, y1);
    }
}

double cos(double x) {
    if (std::fabs(x) < 0.7853981633974483)
        return kernelCos(x, 0.0);
    if (std::isnan(x) || std::isinf(x))
        return x - x;
    double y0, y1;
    switch (reduceByHalfPi(x, y0, y1)) {
    case 0: return kernelCos(y0, y1);
    case 1: return -kernelSin(y0, y1);
    case 2: return -kernelCos(y0, y1);
    default: return kernelSin(y0, y1);
    }
}

double atan(double x) {
    if (std::isnan(x))
        return x;
    double ax = std::fabs(x);
    int id = -1;
    if (ax >= 1e17) {
        double r = atanHi[3] + atanLo[3];
        return x < 0 ? -r : r;
    }
    if (ax >= 0.4375) {
        if (ax < 1.1875) {
            if (ax < 0.6875) {
                id = 0;
                ax = (2.0 * ax - 1.0) / (2.0 + ax);
            } else {
                id = 1;
                ax = (ax - 1.0) / (ax + 1.0);
            }
        } else if (ax < 2.4375) {
            id = 2;
            ax = (ax - 1.5) / (1.0 + 1.5 * ax);
        } else {
            id = 3;
            ax = -1.0 / ax;
        }
    }
    double z = ax * ax;
    double w = z * z;
    double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0)
        return (x < 0 ? -1.0 : 1.0) * (ax - ax * (s1 + s2));
    double r = atanHi[id] - ((ax * (s1 + s2) - atanLo[id]) - ax);
    return x < 0 ? -r : r;
}

// asin x = atan (x / sqrt (1 - x^2)); (1 - x)(1 + x) keeps the bits of 1 - x^2
// near |x| = 1.
double asin(double x) {
    double ax = std::fabs(x);
    if (!(ax <= 1.0))
        return (x - x) / (x - x); // NaN
    if (ax == 1.0)
        return x * (atanHi[3] + atanLo[3]);
    return atan(x / std::sqrt((1.0 - x) * (1.0 + x)));
}

double exp(double x) {
    if (std::isnan(x))
        return x;
    if (x > 709.782712893384)
        return HUGE_VAL;
    if (x < -745.1332191019412)
        return 0.0;
    if (std::fabs(x) < 0x1p-28)
        return 1.0 + x;
    double fk = std::nearbyint(x * invLn2);
    return expReduced(x - fk * ln2Hi, fk * ln2Lo, static_cast<int>(fk));
}

// 2^x = 2^k 2^f, k the nearest whole number, so that whole x is exact.
double pow2(double x) {
    if (std::isnan(x))
        return x;
    if (x >= 1024)
        return HUGE_VAL;
    if (x < -1075)
        return 0.0;
    double fk = std::nearbyint(x);
    double f = x - fk; // exact, |f| <= 1/2; 0 gives 2^k exactly below
    // f ln2 = f ln2Hi + f ln2Lo, as the reduced argument hi - lo.
    double hi = f * ln2Hi;
    double lo = -(f * ln2Lo);
    return expReduced(hi, lo, static_cast<int>(fk));
}

double log(double x) {
    if (std::isnan(x) || x < 0)
        return (x - x) / (x - x);
    if (x == 0)
        return -HUGE_VAL;
    if (std::isinf(x))
        return x;
    uint64_t b = bitsOf(x);
    int k = 0;
    if (b < (uint64_t{1} << 52)) { // subnormal: scale into the normal range
        x *= 0x1p54;
        b = bitsOf(x);
        k = -54;
    }
    k += static_cast<int>(b >> 52) - 1023;
    // m in [1, 2), then moved to [sqrt(2)/2, sqrt(2)).
    double m = fromBits((b & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++k;
    }
    double f = m - 1.0;
    double s = f / (2.0 + f);
    double z = s * s;
    double w = z * z;
    double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
    double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
    double r = t2 + t1;
    double hfsq = 0.5 * f * f;
    double dk = k;
    return dk * ln2Hi - ((hfsq - (s * (hfsq + r) + dk * ln2Lo)) - f);
}

} // namespace maths
