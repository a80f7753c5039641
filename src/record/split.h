// A recording split across processes.
#pragma once
#include "show/options.h"

#include <cstdint>
#include <string>
#include <vector>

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
// Never more than the cores, nor than the memory available holds; when that
// cap changes a --jobs given, capped says so in one line.
uint32_t recordJobs(const ShowOptions& options, std::string* capped = nullptr);
// What recordJobs counts, in MB: one share of a split recording at width x
// height, and the video encoder beside the shares on that many cores (their
// peaks measured, with room; split.cpp has the figures).
uint64_t recordShareMegabytes(int width, int height);
uint64_t recordEncoderMegabytes(int width, int height, unsigned cores);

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
int runSplitRecording(const ShowOptions& options, uint32_t jobs);
