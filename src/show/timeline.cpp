// The ten scene windows and the frame loop.
#include "show/timeline.h"

#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "music/playback.h"
#include "platform/clock.h"
#include "scenes/scenes.h"
#include "show/benchmark.h"
#include "text/font.h"



namespace {
const SceneBody sceneBodies[sceneWindowCount] = {
    sceneBody1, sceneBody2, sceneBody3, sceneBody4, sceneBody5,
    sceneBody6, sceneBody7, sceneBody8, sceneBody9, nullptr,
};
} // namespace

int32_t loopDone = 0;

void runFrame() {
    // The one clock of the frame; the difference wraps with the timer.
    demoTime = clockMs() - musicStartTime;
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
