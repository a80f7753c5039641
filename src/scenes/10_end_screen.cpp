// Window 10 (151800 ... 165600 ms): the end screen of list 13. In benchmark
// mode the frame loop shows the result screen there instead.
#include "core/state.h"
#include "fixedgl/gl.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"

namespace {
constexpr uint32_t endStart = sceneWindows[9].from;
} // namespace

void drawEndScreen() {
    // The end screen counts no frames. It draws no 3D, so the depth function
    // and spins left by earlier windows do not reach it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    enterOverlay(); // the viewport stays 800 x 600, as window 9 left it
    drawSceneList(13, layerTime(showClock().demoTime, endStart));
    dimTextStates();
}
