// Off-line runs on a virtual clock: --record (a video through ffmpeg, or a
// folder of PNG frames and song.wav) and --shot (one frame as a PNG).
//
// Frame i of a run at fps frames per second stands at demo time
// floor(i * 1000 / fps) ms: the fractions are carried, so nothing drifts, and
// a run that starts later (--start) keeps the same grid. The sound advances
// with the frames: after frame i the audio has played floor(i * 44100 / fps)
// frames, and the heard row and order are those a real run would hear then.
//
// src/record is the floor above the show (src/show), which it starts; only
// main stands on it. Its files call one way: record.cpp picks one process
// (one_process.cpp) or a recording split across processes (split.cpp), and
// both of those use the frame grid, the targets and the progress line of
// targets.cpp.
#pragma once
#include "show/options.h"

// The whole off-line run (start-up included). Returns the exit status: 0 when
// the file was written, 1 when the display, the encoder or the disk failed.
int runOfflineShow(const ShowOptions& options);
