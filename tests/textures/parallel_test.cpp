// The row-parallel loops: every index exactly once, whatever the thread
// count, call after call, and nested loops run inline.
#include "textures/parallel.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

TEST(ParallelRows, EveryIndexExactlyOnce) {
    for (int32_t threads : {1, 3, 0}) {
        setTextureThreads(threads);
        for (int32_t count : {0, 1, 2, 7, 512, 1000, 4099}) {
            for (int repeat = 0; repeat < 20; ++repeat) {
                std::vector<std::atomic<int32_t>> hits(count);
                parallelRows(count, [&](int32_t begin, int32_t end) {
                    ASSERT_LE(0, begin);
                    ASSERT_LT(begin, end);
                    ASSERT_LE(end, count);
                    for (int32_t i = begin; i < end; ++i)
                        hits[i].fetch_add(1);
                });
                int32_t wrong = 0;
                for (auto& h : hits)
                    wrong += h.load() != 1;
                ASSERT_EQ(wrong, 0) << "threads " << threads << " count " << count;
            }
        }
    }
    setTextureThreads(0);
}

TEST(ParallelRows, NestedLoopsRunInline) {
    std::vector<std::atomic<int32_t>> hits(64 * 64);
    parallelRows(64, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y)
            parallelRows(64, [&](int32_t b, int32_t e) {
                for (int32_t x = b; x < e; ++x)
                    hits[y * 64 + x].fetch_add(1);
            });
    });
    int32_t wrong = 0;
    for (auto& h : hits)
        wrong += h.load() != 1;
    EXPECT_EQ(wrong, 0);
}
