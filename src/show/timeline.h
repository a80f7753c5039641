// The timeline: ten scene windows over 165.6 s of demo time, and the frame
// loop that runs the one whose window holds the clock.
#pragma once
#include "core/show_time.h"

#include <cstdint>

using SceneBody = void (*)();

// One frame: clock, music position, sync, the scene body, the frame tail,
// swap, pump and the end test.
void runFrame();
// Runs frames until runEnd().loopDone (platform/run_end.h).
void runFrameLoop();
