/*
 * Keeps one process-wide set of counts; a reset assigns defaults in place, so references stay
 * valid.
 */
#include "core/counters.h"

namespace {
BenchmarkCounts benchmarkState;
} // namespace

BenchmarkCounts& benchmark() { return benchmarkState; }
void resetBenchmark() { benchmarkState = BenchmarkCounts{}; }
