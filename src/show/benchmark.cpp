// Benchmark figures and the score line.
#include "show/benchmark.h"

#include "bitmap_font/bitmap_font.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "platform/clock/clock.h"

#include <cstdio>

// Each weight turns the frame count of its window into that window's score.
const float benchWeights[10] = {1.0f, 21.77f, 10.66f, 14.09f, 13.07f, 12.54f, 9.67f, 12.53f, 13.22f, 10.84f};

int32_t processorScoreOf(int32_t ms) { return nearestInt(3000000.0 / (ms > 0 ? ms : 1)); }

void takePrecalcTime(uint32_t listenerWaitMs) {
    benchmark().precalcMs = static_cast<int32_t>(clockMs() - showClock().programStart - listenerWaitMs);
    benchmark().counts[0] = processorScoreOf(benchmark().precalcMs);
}

double windowScore(int window) {
    return static_cast<double>(benchmark().counts[window]) / static_cast<double>(benchWeights[window]);
}

float benchmarkSum() {
    // The running sum is a float; each quotient is formed and added in double
    // before the sum is stored back.
    float sum = static_cast<float>(windowScore(0));
    for (int i = 1; i <= 9; ++i)
        sum = static_cast<float>(static_cast<double>(sum) + windowScore(i));
    return sum;
}

void drawBenchmarkOverlay() {
    const float row = 98; // pixel rows 588 ... 593
    auto label = [&](float column) {
        glColor3f(0.5f, 0.5f, 0.5f);
        drawText(scratchBuffers().text, false, column, row);
    };
    auto figure = [&](float column) {
        glColor3f(1.0f, 1.0f, 1.0f);
        drawText(scratchBuffers().text, false, column, row);
    };
    benchmark().sum = benchmarkSum();
    benchmark().score = nearestInt(benchmark().sum);
    std::snprintf(scratchBuffers().text, textScratchSize, "CPU:");
    label(1);
    std::snprintf(scratchBuffers().text, textScratchSize, "%4.1f", windowScore(0));
    figure(9);
    for (int i = 1; i <= 9; ++i) {
        std::snprintf(scratchBuffers().text, textScratchSize, "GPU %d: ", i);
        label(static_cast<float>(18 * i));
        std::snprintf(scratchBuffers().text, textScratchSize, "%4.1f", windowScore(i));
        figure(static_cast<float>(18 * i + 8));
    }
    std::snprintf(scratchBuffers().text, textScratchSize, "SUM:");
    label(180);
    std::snprintf(scratchBuffers().text, textScratchSize, "%d", benchmark().score);
    figure(188);
}
