// The benchmark's counts: the scene bodies add their frames here in every
// mode, and the benchmark (show/benchmark.h) turns them into scores and keeps
// the figures of the score line beside them.
#pragma once
#include <cstdint>

struct BenchmarkCounts {
    // Entry 0 the processor score, entries 1 ... 9 the frames drawn in
    // windows 1 ... 9.
    int32_t counts[10] = {};
    int32_t precalcMs = 0; // the start-up time the processor score comes from
    // The figures of the last overlay frame; 0 until the first one.
    float sum = 0.0f;
    int32_t score = 0;
    // True from start-up until the result screen has made its texture and list.
    bool resultPending = true;
};
BenchmarkCounts& benchmark();
// Every count and figure back to a run that has drawn nothing.
void resetBenchmark();
