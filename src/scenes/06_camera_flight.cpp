// Window 6 (69000 ... 96600 ms): the camera flies along eyePath looking at
// targetPath around chrome mesh 4, which stands still, over the kaleidoscope
// of its own capture (list 8), with a wire glow on channel 10 and the glow
// list 2 pulsing on channel 5.
#include "bitmap_font/bitmap_font.h"
#include "core/counters.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "music/playback.h"
#include "scenes/06_camera_flight.h"
#include "scenes/06_camera_paths.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"


namespace {
constexpr uint32_t flightStart = sceneWindows[5].from;

// Perspective 30 degrees, far 2200; eye on one path, centre on the other.
void flightCamera(float u) {
    Vec3 eye = evalCameraPath(sceneState().eyePath, u);
    Vec3 centre = evalCameraPath(sceneState().targetPath, u);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    applyPerspective(30.0, 4.0 / 3.0, 0.1, 2200.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    applyLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0.0, 0.0, 1.0);
}
} // namespace

void drawCameraFlight() {
    ++benchmark().counts[6];
    const uint32_t s = showClock().demoTime - flightStart;
    const float u = flightParam(s);
    const Mesh& mesh = sceneMesh(4);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap2);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    flightCamera(u);

    // Low-resolution pass: the normal-textured mesh only.
    glViewport(0, 0, 512, 512);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor3f(0.5f, 0.5f, 0.6f);
    drawMeshNormalTextured(mesh);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    captureFrame();

    // Full size: the kaleidoscope, then the chrome mesh on it.
    glViewport(0, 0, 800, 600);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hideLetterboxRows();
    enterOverlay();
    drawSceneList(8, 0.0f);
    glDisable(GL_BLEND);
    flightCamera(u);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap2);
    drawMeshChrome(mesh, 0.2f, 0.2f, 0.2f); // leaves blending on

    // Wire glow over everything, hidden edges included.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    const float g = flightGlowGrey(syncLevels()[10]);
    glColor3f(g, g, g);
    glBlendFunc(GL_ONE, GL_ONE);
    drawMeshWire(mesh);

    enterOverlay();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    drawSceneList(2, pulseRewind(500.0f, 500.0f, syncLevels()[5]));
    drawSceneList(7, longLayerTime(showClock().demoTime, flightStart));
    drawLetterbox();

    // Nothing more is drawn; these states pass to the frame tail.
    dimTextStates();
}

float flightParam(uint32_t s) { return static_cast<float>(static_cast<double>(s) / 800.0 + 3.0); }

float flightGlowGrey(float level) {
    return static_cast<float>(0.01 + 0.04 * static_cast<double>(level));
}
