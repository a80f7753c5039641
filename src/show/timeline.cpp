// The ten scene windows and the frame loop.
#include "show/timeline.h"

#include "core/state.h"
#include "core/window.h"
#include "music/audio_output.h"
#include "music/playback.h"
#include "platform/clock.h"
#include "scenes/scenes.h"
#include "show/benchmark.h"
#include "text/font.h"

#include <GL/gl.h>
#include <cstdio>

namespace {
const SceneBody sceneBodies[sceneWindowCount] = {
    sceneBody1, sceneBody2, sceneBody3, sceneBody4, sceneBody5,
    sceneBody6, sceneBody7, sceneBody8, sceneBody9, nullptr,
};

// The sound is the show's clock. When the frame's clock and the sound being
// heard part by more than this (the process was stopped and continued, the
// machine suspended, the sound stalled), the picture takes its time back from
// the sound and both go on from where the sound is; up to it the picture may
// run ahead of or behind the sound unnoticed.
constexpr int32_t soundDriftMs = 250;

void followTheSound(int32_t rate) {
    uint64_t frame = 0;
    if (!heardSongFrame(&frame))
        return;
    const uint32_t heardMs = static_cast<uint32_t>(frame * 1000 / static_cast<uint64_t>(rate));
    const int32_t apart = static_cast<int32_t>(demoTime - heardMs);
    if (apart > soundDriftMs || apart < -soundDriftMs) {
        musicStartTime = clockMs() - heardMs;
        demoTime = heardMs;
        ++soundFollowing.resyncs;
    }
}

// A sound device that stopped during the show: one line, once; the show goes
// on silent, on its own clock.
void sayWhenTheSoundStops() {
    const char* lost = audioDeviceLost();
    if (*lost && soundFollowing.lost.empty()) {
        soundFollowing.lost = lost;
        std::fprintf(stderr, "zyn: the sound device stopped: %s; the show goes on without sound\n", lost);
    }
}
} // namespace

int32_t loopDone = 0;
SoundFollowing soundFollowing;

void runFrame() {
    // The one clock of the frame; the difference wraps with the timer.
    demoTime = clockMs() - musicStartTime;
    followTheSound(audioOutputInfo().rate);
    sayWhenTheSoundStops();
    frameRow = playingRow();
    frameOrder = playingOrder();
    updateMusicSync(demoTime, frameRow, frameOrder);

    int window = sceneWindowAt(demoTime);
    if (window == sceneWindowCount)
        (benchmarkMode ? showResultScreen : sceneBody10)();
    else if (window > 0)
        sceneBodies[window - 1]();

    // Frame tail. Blending, depth, culling, viewport, texgen and the texture
    // matrix stay as the body left them.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3f(0.9f, 0.9f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    if (benchmarkMode && demoTime < resultWindowStart)
        drawBenchmarkOverlay();
    swapDisplay();
    pumpMessages();
    loopDone = quitRequested ? 1 : 0;
    if (demoTime > showLengthMs - 1) {
        loopDone = 1;
        if (endReason == EndReason::None)
            endReason = EndReason::End;
    }
}

void runFrameLoop() {
    while (loopDone == 0)
        runFrame();
}
