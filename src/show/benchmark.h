// Benchmark mode: the processor score from the start-up time, the frames of
// each of the first nine windows, the score line and the result screen. The
// counting runs in every mode; only the display depends on benchmarkMode.
#pragma once
#include "core/counters.h"

#include <cstdint>

extern const float benchWeights[10];

// nearestInt(3000000 / ms) in floating point: 30 s of start-up score 100,
// 15 s score 200. A start-up of 0 ms (or less) counts as 1 ms.
int32_t processorScoreOf(int32_t ms);
// benchmark().precalcMs since the clock's start, less the time start-up
// waited for the viewer (a page's sound held until a click), and the
// processor score into benchmark().counts[0].
void takePrecalcTime(uint32_t listenerWaitMs = 0);

// One window's score: its frames over its weight (entry 0: the processor score).
double windowScore(int window);
// The sum of the ten scores as the overlay adds it (a 32-bit float, each
// quotient added in double), from the counts as they are now.
float benchmarkSum();

// The score line on text row 98 (frame tail state: identity matrices,
// texturing on, fontTexture bound); sets benchSum and benchScore. Leaves the
// colour white.
void drawBenchmarkOverlay();

// The body of window 10 in benchmark mode: on its first frame the "result"
// texture (one more progress frame, 100.67 percent) and the result list; then
// every frame the result list under the fade of layer list 7.
void showResultScreen();

