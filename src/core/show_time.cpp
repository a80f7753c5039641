/*
 * Finds the scene window holding a time, and does the frame-grid arithmetic in whole numbers.
 */
#include "core/show_time.h"

// Each window includes from and excludes to; the first match counts from 1, and 0 means none.
int sceneWindowAt(uint32_t t) {
    for (int i = 0; i < sceneWindowCount; ++i)
        if (t >= sceneWindows[i].from && t < sceneWindows[i].to)
            return i + 1;
    return 0;
}

uint32_t recordFrameTime(uint64_t frame, uint32_t fps) { return static_cast<uint32_t>(frame * 1000 / fps); }

uint64_t firstRecordFrame(uint32_t ms, uint32_t fps) { return (static_cast<uint64_t>(ms) * fps + 999) / 1000; }

// From 165000 ms at 50 fps: 8280 - 8250 = 30 frames.
uint64_t recordFrameCount(uint32_t startMs, uint32_t fps) {
    return firstRecordFrame(showLengthMs, fps) - firstRecordFrame(startMs, fps);
}
