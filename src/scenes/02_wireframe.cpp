// Window 2, 13.8 ... 27.6 s: a wireframe of mesh 1 spinning in the
// low-resolution pass, seen only through the glow of its capture (list 2),
// with the panel, the android pictures, the bars and the fade.
#include "core/counters.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "music/playback.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"


namespace {
constexpr uint32_t windowStart = sceneWindows[1].from;
} // namespace

void drawWireframe() {
    ++benchmark().counts[2];
    glDisable(GL_LIGHTING);
    glViewport(0, 0, 512, 512);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setSceneCamera(45.0, 1200.0, 80.0, 80.0, 80.0);
    glEnable(GL_DEPTH_TEST);
    // The spin follows the full demo time: 138 degrees on both axes at 13.8 s.
    float angle = spinDegrees(showClock().demoTime, 100.0);
    glRotatef(angle, 1.0f, 0.0f, 0.0f);
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    // No colour and no blending of its own: the lines take the frame tail's
    // colour, blended (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) as the last fade left
    // it, which with an opaque colour draws them unchanged.
    glDisable(GL_TEXTURE_2D);
    drawMeshWire(sceneMesh(1));
    captureFrame();

    glViewport(0, 0, 800, 600);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hideLetterboxRows();
    enterOverlay();
    drawSceneList(2, pulseRewind(1000.0f, 400.0f, syncLevels()[5]));  // glow, spread by channel 5
    drawSceneList(6, 0.0f);                                        // bluish panel
    drawSceneList(3, pulseRewind(1000.0f, 500.0f, syncLevels()[10])); // android copies drift apart
    drawSceneList(4, pulseRewind(1000.0f, 1000.0f, syncLevels()[5])); // enlarged copies shrink back
    drawSceneList(4, 1000.0f);                                     // the copies at rest
    drawLetterbox();
    drawSceneList(7, layerTime(showClock().demoTime, windowStart));            // fade
}
