/*
 * Converts between milliseconds and frame numbers in whole-number arithmetic, and tells videos by
 * a case-sensitive suffix.
 */
#include "core/record_grid.h"

#include "core/show_time.h"

uint32_t recordFrameTime(uint64_t frame, uint32_t fps) { return static_cast<uint32_t>(frame * 1000 / fps); }

// Adding 999 rounds up: 17 ms at 60 fps gives 2019 / 1000 = 2, since frame 1 stands at 16 ms.
uint64_t firstRecordFrame(uint32_t ms, uint32_t fps) { return (static_cast<uint64_t>(ms) * fps + 999) / 1000; }

uint64_t recordFrameCount(uint32_t startMs, uint32_t fps) {
    return firstRecordFrame(showLengthMs, fps) - firstRecordFrame(startMs, fps);
}

bool isVideoPath(const std::string& path) {
    return path.ends_with(".mp4") || path.ends_with(".mkv");
}
