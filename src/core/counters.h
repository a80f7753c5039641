// The benchmark counters the scene bodies add to: each window's body counts
// its own frames here in every mode, and the benchmark (show/benchmark.h)
// turns them into scores.
#pragma once
#include <cstdint>

// Entry 0 the processor score, entries 1 ... 9 the frames drawn in windows 1 ... 9.
extern int32_t benchCounts[10];
