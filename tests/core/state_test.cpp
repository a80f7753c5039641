// The random sequence and the number conversions every subsystem shares.
#include "core/state.h"

#include <gtest/gtest.h>

TEST(RandomSequence, FollowsTheRuntimeFormulaFromSeed54) {
    seedRandom(54);
    uint32_t state = 54;
    for (int i = 0; i < 1000; ++i) {
        // From seed 54: 54 * 214013 + 2531011 = 14087713, and bits 16 to 30 of that are 214, the
        // first value listed below.
        state = state * 214013u + 2531011u;
        ASSERT_EQ(randomNext(), static_cast<int32_t>((state >> 16) & 0x7FFF)) << "draw " << i;
    }
    EXPECT_EQ(randomDraws(), 1000u);
    // The first values after seed 54, written out.
    seedRandom(54);
    const int32_t first[] = {214, 31077, 2863, 23904, 8786};
    for (int32_t v : first)
        EXPECT_EQ(randomNext(), v);
}

TEST(RandomSequence, BelowOneIsAlwaysZeroAndStillDraws) {
    seedRandom(54);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(randomBelow(1), 0);
    // A bound of 1 must still use up a draw, or every value after it would shift.
    EXPECT_EQ(randomDraws(), 100u);
    seedRandom(54);
    int32_t v = randomBelow(7);
    seedRandom(54);
    // Same seed, same first draw: 214 % 7 = 4.
    EXPECT_EQ(v, randomNext() % 7);
}

TEST(NearestInt, TiesGoToEven) {
    // 0.49999997f + 0.5f rounds to 1.0f, so adding a half and truncating would fail that case.
    const struct {
        float in;
        int32_t out;
    } cases[] = {{1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {0.49999997f, 0}, {254.5f, 254}, {6999.5f, 7000}, {3.7f, 4}};
    for (auto c : cases)
        EXPECT_EQ(nearestInt(c.in), c.out) << c.in;
    EXPECT_EQ(nearestInt(3000000.0 / 12000), 250);
}
