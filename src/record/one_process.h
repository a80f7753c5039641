// One process of an off-line run: start-up, the frames on the virtual clock,
// and what it writes (a whole recording, one share of a split one, or a shot).
#pragma once
#include "show/options.h"

#include <cstddef>
#include <cstdint>

// Returns the exit status: 0 when the file was written, 1 when the display,
// the encoder or the disk failed.
int runOneProcess(const ShowOptions& options);

// ---- shots -----------------------------------------------------------------------------
//
// A shot at demo time t is the frame a recording at fps draws there: every
// frame of the grid before it runs first, with the sound played as far as a
// real run has heard it, so that the random draws, the counters and the GL
// state the scenes carry from frame to frame are the recording's; but only
// the shot's own frame is rasterised, since no frame sees the pixels of those
// before it (ZYN_SHOT_DRAW_ALL=1 draws them all, as a check). A time off the
// grid is drawn in place of the grid frame that follows it.

// Shot index of the run, at demo time ms: 800 x 600 RGBA, rows top first,
// alpha 255 (the picture as the display shows it). False stops the run.
using ShotSink = bool (*)(size_t index, uint32_t ms, const uint8_t* rgba, void* user);

// After startShow for an off-line run: the frames from grid frame first on,
// up to the last of count shot times (ascending; every one but the last on
// the grid, so that each equals a run of its own). False when the sink
// refused one or the run was interrupted.
bool runShots(const uint32_t* times, size_t count, uint64_t first, uint32_t fps, ShotSink sink, void* user);
