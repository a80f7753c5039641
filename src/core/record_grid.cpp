#include "core/record_grid.h"

#include "core/show_time.h"

uint32_t recordFrameTime(uint64_t frame, uint32_t fps) { return static_cast<uint32_t>(frame * 1000 / fps); }

uint64_t firstRecordFrame(uint32_t ms, uint32_t fps) { return (static_cast<uint64_t>(ms) * fps + 999) / 1000; }

uint64_t recordFrameCount(uint32_t startMs, uint32_t fps) {
    return firstRecordFrame(showLengthMs, fps) - firstRecordFrame(startMs, fps);
}

bool isVideoPath(const std::string& path) {
    auto endsWith = [&](const char* tail) {
        return path.size() >= 4 && path.compare(path.size() - 4, 4, tail) == 0;
    };
    return endsWith(".mp4") || endsWith(".mkv");
}
