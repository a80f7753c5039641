// The show's own elementary functions against the C library's: within one
// unit in the last place over the ranges the show calls them with (and
// beyond; two for the arc sine, which goes through a division and the arc
// tangent), exact where the value is exact, and the float overloads within
// one float unit.
#include "core/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
// Distance in units in the last place between two doubles of one sign.
int64_t ulpsApart(double a, double b) {
    if (a == b)
        return 0;
    int64_t ia, ib;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    if (ia < 0)
        ia = INT64_MIN - ia;
    if (ib < 0)
        ib = INT64_MIN - ib;
    return ia > ib ? ia - ib : ib - ia;
}
int64_t floatUlpsApart(float a, float b) { return ulpsApart(static_cast<double>(a), static_cast<double>(b)) >> 29; }

struct Case {
    const char* name;
    double (*ours)(double);
    double (*theirs)(double);
    double from, to;
    int64_t ulps; // the bound
};
double libSin(double x) { return std::sin(x); }
double libCos(double x) { return std::cos(x); }
double libAsin(double x) { return std::asin(x); }
double libAtan(double x) { return std::atan(x); }
double libExp(double x) { return std::exp(x); }
double libLog(double x) { return std::log(x); }
double libPow2(double x) { return std::pow(2.0, x); }
double oursSin(double x) { return maths::sin(x); }
double oursCos(double x) { return maths::cos(x); }
double oursAsin(double x) { return maths::asin(x); }
double oursAtan(double x) { return maths::atan(x); }
double oursExp(double x) { return maths::exp(x); }
double oursLog(double x) { return maths::log(x); }
double oursPow2(double x) { return maths::pow2(x); }

const Case cases[] = {
    {"sin", oursSin, libSin, -100.0, 100.0, 1},
    {"cos", oursCos, libCos, -100.0, 100.0, 1},
    {"asin", oursAsin, libAsin, -1.0, 1.0, 2},
    {"atan", oursAtan, libAtan, -50.0, 50.0, 1},
    {"exp", oursExp, libExp, -80.0, 80.0, 1},
    {"log", oursLog, libLog, 1e-6, 1e4, 1},
    {"pow2", oursPow2, libPow2, -8.0, 8.0, 1},
};
} // namespace

TEST(Maths, WithinOneUlpOfTheCLibrary) {
    for (const Case& c : cases) {
        int64_t worst = 0;
        double worstAt = 0;
        const int steps = 200000;
        for (int i = 0; i <= steps; ++i) {
            // An odd step, so the points do not fall on round numbers only.
            double x = c.from + (c.to - c.from) * (i / static_cast<double>(steps)) * 0.9999999371;
            int64_t d = ulpsApart(c.ours(x), c.theirs(x));
            if (d > worst)
                worst = d, worstAt = x;
        }
        EXPECT_LE(worst, c.ulps) << c.name << " at " << worstAt << ": ours " << c.ours(worstAt) << " C library "
                            << c.theirs(worstAt);
    }
}

TEST(Maths, ExactValues) {
    EXPECT_EQ(maths::sin(0.0), 0.0);
    EXPECT_EQ(maths::cos(0.0), 1.0);
    EXPECT_EQ(maths::atan(0.0), 0.0);
    EXPECT_EQ(maths::exp(0.0), 1.0);
    EXPECT_EQ(maths::log(1.0), 0.0);
    EXPECT_EQ(maths::asin(1.0), std::asin(1.0));
    EXPECT_EQ(maths::asin(-1.0), std::asin(-1.0));
    // The song's pitch: 8363 * 2^k must stay a whole number for whole k.
    for (int k = -8; k <= 8; ++k)
        EXPECT_EQ(maths::pow2(k), std::ldexp(1.0, k)) << k;
    EXPECT_TRUE(std::isnan(maths::asin(1.5)));
    EXPECT_TRUE(std::isnan(maths::log(-1.0)));
    EXPECT_EQ(maths::exp(-1000.0), 0.0);
    EXPECT_EQ(maths::atan(1e300), std::atan(1e300));
}

TEST(Maths, FloatOverloadsWithinOneFloatUlp) {
    int64_t worst = 0;
    for (int i = 0; i <= 100000; ++i) {
        float x = -10.0f + 20.0f * static_cast<float>(i) / 100000.0f;
        float p = 0.001f + 30.0f * static_cast<float>(i) / 100000.0f;
        worst = std::max({worst, floatUlpsApart(maths::sin(x), std::sin(x)),
                          floatUlpsApart(maths::cos(x), std::cos(x)),
                          floatUlpsApart(maths::atan(x), std::atan(x)),
                          floatUlpsApart(maths::exp(x), std::exp(x)),
                          floatUlpsApart(maths::log(p), std::log(p))});
    }
    EXPECT_LE(worst, 1);
}
