// The ten scene windows and the frame loop.
#include "show/timeline.h"

#include "core/state.h"
#include "core/window.h"
#include "music/playback.h"
#include "platform/clock.h"
#include "scenes/scenes.h"
#include "show/benchmark.h"
#include "show/command_line.h"
#include "text/font.h"

#include <GL/gl.h>

namespace {
const SceneBody sceneBodies[sceneWindowCount] = {
    sceneBody1, sceneBody2, sceneBody3, sceneBody4, sceneBody5,
    sceneBody6, sceneBody7, sceneBody8, sceneBody9, nullptr,
};
} // namespace

void runFrame() {
    // The one clock of the frame; the difference wraps with the timer.
    showClock().demoTime = clockMs() - showClock().musicStart;
    showClock().row = playingRow();
    showClock().order = playingOrder();
    updateMusicSync(showClock().demoTime, showClock().row, showClock().order);

    int window = sceneWindowAt(showClock().demoTime);
    if (window == sceneWindowCount)
        (benchmarkMode() ? showResultScreen : sceneBody10)();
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
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    if (benchmarkMode() && showClock().demoTime < resultWindowStart)
        drawBenchmarkOverlay();
    swapDisplay();
    pumpMessages();
    setLoopDone(runEnd().quitRequested);
    if (showClock().demoTime > showLengthMs - 1) {
        setLoopDone(true);
        noteEndReason(EndReason::End);
    }
}

void runFrameLoop() {
    while (runEnd().loopDone == 0)
        runFrame();
}
