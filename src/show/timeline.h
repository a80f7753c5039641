// The timeline: ten scene windows over 165.6 s of demo time, and the frame
// loop that runs the one whose window holds the clock.
#pragma once
#include "scenes/scenes.h"

#include <cstdint>
#include <string>

// How the picture followed the sound this run: the times it took its time
// back from the sound, and why the sound device stopped ("" while it plays).
struct SoundFollowing {
    uint32_t resyncs = 0;
    std::string lost;
};
SoundFollowing& soundFollowing();

// One frame: clock, music position, sync, the scene body, the frame tail,
// swap, pump and the end test.
void runFrame();
// Runs frames until runEnd().loopDone (platform/run_end/run_end.h).
void runFrameLoop();
