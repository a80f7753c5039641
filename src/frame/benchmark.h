// Benchmark mode: the processor score from the start-up time, the frames of
// each of the first nine windows, the score line and the result screen. The
// counting runs in every mode; only the display depends on benchmarkMode.
#pragma once
#include <cstdint>

extern int32_t precalcMs;
// Entry 0 the processor score, entries 1 ... 9 the frames drawn in windows 1 ... 9.
extern int32_t benchCounts[10];
extern const float benchWeights[10];
extern float benchSum;
extern int32_t benchScore;
extern bool resultPending;

void resetBenchmark();
// precalcMs since programStartTime and the processor score; a start-up of 0 ms
// counts as 1 ms.
void takePrecalcTime();
void drawBenchmarkOverlay();
void showResultScreen();
