// What both ways of recording share: the frame grid of off-line runs, the
// output targets (a video through ffmpeg, or a folder) and the terminal
// progress line.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

uint32_t recordFrameTime(uint64_t frame, uint32_t fps);
// The first frame whose time is at or after ms.
uint64_t firstRecordFrame(uint32_t ms, uint32_t fps);

constexpr uint32_t recordAudioRate = 44100;

bool endsWith(const std::string& s, const char* tail);
// .mp4 and .mkv go through ffmpeg; anything else is a folder.
bool isVideoPath(const std::string& path);
// The target as an absolute path without trailing slashes: ffmpeg never
// reads a name like "concat:x" as a protocol, and "frames/" is the folder
// frames, with its temporary name beside it rather than inside.
std::filesystem::path recordTargetPath(const std::string& target);
// A temporary name beside the target: nothing appears under the target's own
// name until the recording is complete.
std::filesystem::path partialName(const std::filesystem::path& target, const char* suffix);
// The terminal progress line: percent, frames, elapsed and estimated time
// left, redrawn 4 times a second on a terminal, else a line every 5 s.
struct RecordProgress {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double lastPrint = -1;
    bool tty = false;
};
void printRecordProgress(RecordProgress& p, uint64_t done, uint64_t total, bool last);
