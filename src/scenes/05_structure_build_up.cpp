// Window 5, 55.2 ... 69 s: mesh 4 built up face by face in wireframe, newest
// faces brightest, a crosshair and sprite on the newest face, the digit grid,
// the analysis percentage and the glow of the capture pulsing with channel 5.
#include "bitmap_font/bitmap_font.h"
#include "core/counters.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "music/playback.h"
#include "scenes/05_structure_build_up.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"

#include <cstddef>
#include <vector>

namespace {
constexpr uint32_t windowStart = sceneWindows[4].from;

// Faces 0 ... last in one batch, face i in grey 0.5 + (i / n)^5 / 2 with a
// touch more blue, so face n is white.
void buildWire(const Mesh& mesh, int32_t n, int32_t last) {
    if (last < 0)
        return;
    // Sized to the whole mesh on the first frame and kept: no frame after it
    // allocates.
    static std::vector<float> colours;
    if (colours.size() < 3 * static_cast<std::size_t>(mesh.faceCount))
        colours.resize(3 * static_cast<std::size_t>(mesh.faceCount));
    for (int32_t i = 0; i <= last; ++i) {
        float q = static_cast<float>(i) / static_cast<float>(n);
        double q2 = static_cast<double>(q) * q;
        float c = static_cast<float>(q2 * q2 * q / 2.0);
        colours[3 * i] = c + 0.5f;
        colours[3 * i + 1] = c + 0.5f;
        colours[3 * i + 2] = c + 0.6f;
    }
    drawFaceWireShaded(mesh, last + 1, colours.data());
}
} // namespace

int32_t structureBuildCount(double s, int32_t faceCount) {
    // Narrowed to float first: 6900 ms gives 6999.5, which rounds to 7000.
    int32_t n = nearestInt(static_cast<float>(s / 13800.0 * static_cast<double>(faceCount - 1)));
    if (n > faceCount - 1)
        n = faceCount - 1;
    if (n == 0)
        n = 1;
    return n;
}

void drawStructureBuildUp() {
    ++benchmark().counts[5];
    double s = sceneTime(showClock().demoTime, windowStart);
    const Mesh& mesh = sceneMesh(4);

    setSceneCamera(54.0, 2200.0, 0.0, 707.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    // The other way round from the scenes before.
    glRotatef(reverseSpinDegrees(showClock().demoTime, 40.0), 0.0f, 0.0f, 1.0f);

    // Blending stays as inherited: off from this scene's last frame, on from
    // the chrome scene on the window's first.
    glViewport(0, 0, 512, 512);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_TEXTURE_2D);

    int32_t n = structureBuildCount(s, mesh.faceCount);
    // The count starts at 1, so a mesh of a single face stops at that face.
    int32_t last = n < mesh.faceCount - 1 ? n : mesh.faceCount - 1;
    buildWire(mesh, n, last);
    captureFrame();

    glViewport(0, 0, 800, 600);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hideLetterboxRows();
    glDisable(GL_TEXTURE_2D); // the capture left it on
    buildWire(mesh, n, last);

    // Track the first corner of the face drawn last.
    if (last >= 0) {
        const Vec3& corner = mesh.vertices[mesh.faces[last].vert0];
        projectPoint(corner.x, corner.y, corner.z);
    }
    const ScreenPoint p = sceneState().screenPoints[0];
    float x = screenX(p.x);
    float y = screenY(p.y);

    enterOverlay();
    glColor3f(1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_LINES);
    glVertex2f(x, -1.0f);
    glVertex2f(x, 1.0f);
    glVertex2f(-1.0f, y);
    glVertex2f(1.0f, y);
    // A fainter pair leaning one pixel each way.
    glColor3f(0.5f, 0.5f, 0.5f);
    glVertex2f(screenX(p.x - 1.0f), -1.0f);
    glVertex2f(screenX(p.x + 1.0f), 1.0f);
    glVertex2f(-1.0f, screenY(p.y - 1.0f));
    glVertex2f(1.0f, screenY(p.y + 1.0f));
    glEnd();

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap);
    glBegin(GL_QUADS);
    drawSprite(x, y, 0.5f);
    glEnd();

    glColor3f(0.2f, 0.2f, 0.2f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    glDisable(GL_DEPTH_TEST);
    drawDigitGrid("%3d %3d %3d %3d", 10000.0f);
    drawProgressLine("[Analysing structure: %3.1f]", s);

    // With no note the glow rests at 800, not fully gathered.
    drawSceneList(2, pulseRewind(800.0f, 800.0f, syncLevels()[5]));
    drawLetterbox();
    drawSceneList(7, layerTime(showClock().demoTime, windowStart));
    glDisable(GL_BLEND);
}
