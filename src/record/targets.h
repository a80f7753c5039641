// What both ways of recording share: the output targets (a video through
// ffmpeg, or a folder) and the terminal progress line. The frame grid and the
// video-name rule are core/record_grid.h, which the command line uses too.
#pragma once
#include "core/record_grid.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

constexpr uint32_t recordAudioRate = 44100;

// The target as an absolute path without trailing slashes: ffmpeg never
// reads a name like "concat:x" as a protocol, and "frames/" is the folder
// frames, with its temporary name beside it rather than inside.
std::filesystem::path recordTargetPath(const std::string& target);
// Where a recording is written: the file a symlink names, or, for a video
// into a device or FIFO, a name in the temporary folder whose finished file
// is then copied into it.
struct RecordTarget {
    std::string given;
    std::filesystem::path path;  // the final name (a file or a folder)
    std::filesystem::path base;  // partial names are made beside this
    bool video = false;
    bool stream = false;         // copied into a device or FIFO at the end
};
RecordTarget recordTarget(const std::string& given);
// A temporary name beside the target's base (".NAME.partial-PID" + suffix):
// nothing appears under the target's own name until the recording is
// complete, and a later run removes those of a process that died.
std::filesystem::path partialName(const RecordTarget& target, const char* suffix);

// The video encoder: raw RGBA frames on its stdin, H.264 (good quality,
// yuv420p) into output, no sound. Both ways of recording feed one encoder
// the same frames in the same order, so the bytes are the same.
std::vector<std::string> encoderCommand(uint32_t fps, const std::string& output);
// Video and sound into the finished file, the video copied.
std::vector<std::string> muxCommand(const RecordTarget& target, const std::string& video, const std::string& sound,
                                    const std::string& output);
// The finished recording under its own name: renamed over it, or copied
// into the device or FIFO. False with a reason.
bool placeRecording(const RecordTarget& target, const std::filesystem::path& partial, std::string& error);
// A folder recording as it must be before it counts as done: frame_00000.png
// up to frame count - 1, each ending with the PNG end chunk, and song.wav
// as long as its header says. "" when it is, else what is wrong (a folder
// removed or a disk cleaned during the run, a file cut short).
std::string folderRecordingProblem(const std::filesystem::path& folder, uint64_t frames);
// The terminal progress line: percent, frames, elapsed and estimated time
// left, redrawn 4 times a second on a terminal, else a line every 5 s.
struct RecordProgress {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double lastPrint = -1;
    bool tty = false;
};
void printRecordProgress(RecordProgress& p, uint64_t done, uint64_t total, bool last);
