// The precalculation progress display. Every long precalculation step calls
// showProgress() once, first thing; it redraws the bar and the percentage line,
// presents it twice (both colour buffers) and pumps messages. It is the only
// message pump during precalculation. 150 calls make 100 percent.
#pragma once
#include <cstdint>

// The steps made since start-up set the count to 0.
int32_t progressSteps();
void setProgressSteps(int32_t count);

void showProgress();
// The progress screen for step count c, without presenting (tests, and the two
// frames of showProgress).
void drawProgressScreen(int32_t c);
