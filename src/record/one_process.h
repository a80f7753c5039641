// One process of an off-line run: start-up, the frames on the virtual clock,
// and what it writes (a whole recording, one share of a split one, or a shot).
#pragma once
#include "show/options.h"

// Returns the exit status: 0 when the file was written, 1 when the display,
// the encoder or the disk failed.
int runOneProcess(int argc, char** argv, const ShowOptions& options);
