// The two rules of a recording that the command line and the recorder both
// apply, written once: the frame grid of off-line runs and which names are
// videos.
#pragma once
#include <cstdint>
#include <string>

// Frame i of an off-line run at fps stands at floor(i * 1000 / fps) ms: the
// fraction is carried, so nothing drifts.
uint32_t recordFrameTime(uint64_t frame, uint32_t fps);
// The first frame whose time is at or after ms.
uint64_t firstRecordFrame(uint32_t ms, uint32_t fps);
// The frames a recording from startMs holds: those before the show's end.
uint64_t recordFrameCount(uint32_t startMs, uint32_t fps);

// .mp4 and .mkv go through ffmpeg; anything else is a folder of frames.
bool isVideoPath(const std::string& path);
