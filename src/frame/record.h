// Off-line runs on a virtual clock: --record (a video through ffmpeg, or a
// folder of PNG frames and song.wav) and --shot (one frame as a PNG).
//
// Frame i of a run at fps frames per second stands at demo time
// floor(i * 1000 / fps) ms: the fractions are carried, so nothing drifts, and
// a run that starts later (--start) keeps the same grid. The sound advances
// with the frames: after frame i the audio has played floor(i * 44100 / fps)
// frames, and the heard row and order are those a real run would hear then.
#pragma once
#include "frame/options.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

uint32_t recordFrameTime(uint64_t frame, uint32_t fps);
// The first frame whose time is at or after ms.
uint64_t firstRecordFrame(uint32_t ms, uint32_t fps);

constexpr uint32_t recordAudioRate = 44100;

// The whole off-line run (start-up included). Returns the exit status: 0 when
// the file was written, 1 when the display, the encoder or the disk failed.
int runOfflineShow(int argc, char** argv, const ShowOptions& options);

// ---- shared by the two ways of recording -----------------------------------------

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

// ---- a recording split across processes ----------------------------------------------
//
// Every frame of the show draws the whole picture afresh from the state the
// frames before it leave (random draws, counters, GL state), never from their
// pixels. So a process can run the frames before its stretch without
// rasterising them, cheaply, and draw its own stretch exactly as one process
// drawing them all would. The recording starts such processes side by side,
// each on a stretch of about the same cost, and joins what they write.

// The processes --record uses: --jobs, else one for every 2 cores (at most
// 8; on 15 cores 7 were quickest, against 5 and 10), and 1 on a machine of
// fewer than 6 cores, where running the earlier frames again costs more than
// the split saves.
uint32_t recordJobs(const ShowOptions& options);

struct RecordPart {
    uint64_t first; // the first frame of the grid it writes
    uint64_t end;   // one past its last
};
// Splits frames first ... end - 1 at fps into at most jobs stretches that
// cover them in order, of about the same estimated cost (drawing its own
// frames plus running through those before them). Inner boundaries lie on
// frames at a whole millisecond, so each piece of video lasts a whole number
// of milliseconds and the joins keep the frame times.
std::vector<RecordPart> planRecordParts(uint64_t first, uint64_t end, uint32_t fps, uint32_t jobs);

// Not for benchmark mode, whose score line shows its own process's figures.
int runSplitRecording(const ShowOptions& options);
