// The row-parallel loops: every index exactly once, whatever the thread
// count, call after call, and nested loops run inline.
#include "textures/parallel.h"
#include "support/affinity.h"

#include <atomic>
#include <gtest/gtest.h>
#include <new>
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

// A chunk that runs out of memory on any thread ends the job with that
// exception on the calling thread, once every other chunk is done; the pool
// then runs the next job as before.
TEST(ParallelRows, AChunkThatThrowsReachesTheCaller) {
    setTextureThreads(4);
    for (int32_t failing : {0, 500, 999}) {
        std::vector<std::atomic<int32_t>> hits(1000);
        bool caught = false;
        try {
            parallelRows(1000, [&](int32_t begin, int32_t end) {
                for (int32_t i = begin; i < end; ++i) {
                    if (i == failing)
                        throw std::bad_alloc();
                    hits[i].fetch_add(1);
                }
            });
        } catch (const std::bad_alloc&) {
            caught = true;
        }
        EXPECT_TRUE(caught) << "row " << failing;
        int32_t once = 0;
        for (auto& h : hits)
            once += h.load() == 1;
        EXPECT_GE(once, 1000 - 1000 / 4) << "the other chunks still ran";
        std::atomic<int32_t> after{0};
        parallelRows(1000, [&](int32_t begin, int32_t end) { after.fetch_add(end - begin); });
        EXPECT_EQ(after.load(), 1000);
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

// Short and long jobs in turn, back to back: a worker that looked at the job
// before must never run rows of the new one, and each call returns only when
// its rows are done (every run adds to the same counters, checked at the end).
TEST(ParallelRows, ShortAndLongJobsInTurnRunEveryRowOnce) {
    setTextureThreads(0);
    constexpr int32_t longCount = 4096;
    std::vector<std::atomic<int32_t>> hits(longCount);
    std::vector<int32_t> expected(longCount, 0);
    for (int round = 0; round < 4000; ++round) {
        int32_t count = round % 2 ? longCount : 1 + round % 7;
        parallelRows(count, [&](int32_t begin, int32_t end) {
            for (int32_t i = begin; i < end; ++i)
                hits[i].fetch_add(1, std::memory_order_relaxed);
        });
        for (int32_t i = 0; i < count; ++i)
            ++expected[i];
    }
    int32_t wrong = 0;
    for (int32_t i = 0; i < longCount; ++i)
        wrong += hits[i].load() != expected[i];
    EXPECT_EQ(wrong, 0);
}

#ifdef __linux__
// A process confined to two processors (taskset, a cpuset) uses two threads,
// whatever the machine has.
TEST(ParallelRows, ThreadsFollowTheAffinityMask) {
    const SavedAffinity saved = currentAffinity();
    if (saved.processors < 3)
        GTEST_SKIP() << "needs three processors";
    ASSERT_TRUE(confineToTwoProcessors(saved));
    setTextureThreads(0);
    int32_t confined = textureThreads();
    std::vector<std::atomic<int32_t>> hits(1000);
    parallelRows(1000, [&](int32_t begin, int32_t end) {
        for (int32_t i = begin; i < end; ++i)
            hits[i].fetch_add(1);
    });
    restoreAffinity(saved);
    EXPECT_EQ(confined, 2);
    EXPECT_EQ(textureThreads(), saved.processors);
    int32_t wrong = 0;
    for (auto& h : hits)
        wrong += h.load() != 1;
    EXPECT_EQ(wrong, 0);
}
#endif
