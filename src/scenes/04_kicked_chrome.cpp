// Window 4, 41.4 ... 55.2 s: chrome mesh 7 tumbling about z and x, each note
// of channels 5 and 10 kicking its spins forward, on a background of rotated
// copies of its own capture (list 10).
#include "bitmap_font/bitmap_font.h"
#include "core/counters.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "music/playback.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"


namespace {
constexpr uint32_t windowStart = sceneWindows[3].from;

// Camera, spin and the two-pass chrome draw, the same for both passes.
void chromeBlob() {
    setSceneCamera(54.0, 1200.0, 0.0, 256.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    glRotatef(ledSpinDegrees(showClock().demoTime, sceneState().spinLeadZ, 40.0), 0.0f, 0.0f, 1.0f);
    glRotatef(ledSpinDegrees(showClock().demoTime, sceneState().spinLeadX, 30.0), 1.0f, 0.0f, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap2);
    drawMeshChrome(sceneMesh(7), 0.4f, 0.4f, 0.5f);
    glDisable(GL_BLEND);
}
} // namespace

void drawKickedChrome() {
    ++benchmark().counts[4];
    // Once per frame, so a kick is larger at a higher frame rate.
    sceneState().spinLeadZ += spinKick(syncLevels()[5]);
    sceneState().spinLeadX += spinKick(syncLevels()[10]);

    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, 512, 512);
    chromeBlob();
    captureFrame();

    glViewport(0, 0, 800, 600);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hideLetterboxRows();
    glDisable(GL_DEPTH_TEST);
    enterOverlay();
    drawSceneList(10, 0.0f); // kaleidoscope of the capture

    // Nothing is cleared: the blob stands on the background.
    glDisable(GL_BLEND);
    chromeBlob();

    glDisable(GL_DEPTH_TEST);
    enterOverlay();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    drawLetterbox();
    drawSceneList(7, layerTime(showClock().demoTime, windowStart)); // fade

    // What the frame tail and the next scene inherit.
    dimTextStates();
}
