// Window 3, 27.6 ... 41.4 s: mesh 2 lit and sphere-mapped, spinning, under an
// additive wire glow, with a head-up display over the 418 control vertices of
// mesh 3 (crosshairs, labels, sprites, a column of numbers that follows the
// song's row) and the credits.
#include "bitmap_font/bitmap_font.h"
#include "core/counters.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "music/playback.h"
#include "scenes/03_vertex_analysis.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"

#include <cstdio>

namespace {
constexpr uint32_t windowStart = sceneWindows[2].from;
// Every 17th point gets a crosshair: 0, 17, ... 391.
constexpr int crosshairStride = 17;
constexpr int crosshairCount = 400 / crosshairStride + 1;
static_assert(crosshairStride * (crosshairCount - 1) == 391);

const GLfloat lightPosition[4] = {-30.0f, -500.0f, 0.0f, 1.0f};
const GLfloat lightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat lightDiffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
const GLfloat lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void crosshairs() {
    glBegin(GL_LINES);
    for (int i = 0; i < crosshairCount; ++i) {
        const ScreenPoint& p = sceneState().screenPoints[crosshairStride * i];
        float x = screenX(p.x);
        float y = screenY(p.y);
        glVertex2f(x, -1.0f);
        glVertex2f(x, 1.0f);
        glVertex2f(-1.0f, y);
        glVertex2f(1.0f, y);
    }
    glEnd();
}

void labels() {
    for (int i = 0; i < crosshairCount; ++i) {
        const ScreenPoint& p = sceneState().screenPoints[crosshairStride * i];
        std::snprintf(scratchBuffers().text, textScratchSize, "%d: %.2f,%.2f", crosshairStride * i, static_cast<double>(p.x),
                      static_cast<double>(p.y));
        drawText(scratchBuffers().text, true, screenX(p.x), screenY(p.y));
    }
}

void vertexSprites() {
    glBegin(GL_QUADS);
    for (const ScreenPoint& p : sceneState().screenPoints)
        drawSprite(screenX(p.x), screenY(p.y), 0.02f);
    glEnd();
}

} // namespace

// Rows 8 ... 98 list entries 100 + row ... 190 + row. Songs keep to 64 rows a
// pattern, so they stay inside the table; a longer pattern stops the column at
// the last entry rather than reading past it.
void drawNumberColumn(int row) {
    for (int i = 100; i <= 190; ++i) {
        int k = i + row;
        if (k >= screenPointCount)
            break;
        std::snprintf(scratchBuffers().text, textScratchSize, "  %d.:  %5.5f - %5.5f", k, static_cast<double>(sceneState().screenPoints[k].x),
                      static_cast<double>(sceneState().screenPoints[k].y));
        drawText(scratchBuffers().text, false, 1.0f, static_cast<float>(i - 92));
    }
}

void drawVertexAnalysis() {
    ++benchmark().counts[3];
    int row = showClock().row; // the row this frame read
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glShadeModel(GL_SMOOTH);

    glDisable(GL_LIGHTING);
    glEnable(GL_LIGHT1);
    glDisable(GL_LIGHT0);
    glLightfv(GL_LIGHT1, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, lightSpecular);

    setSceneCamera(54.0, 1200.0, 0.0, 303.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    // Set after the camera, so it is taken through the look-at matrix.
    glLightfv(GL_LIGHT1, GL_POSITION, lightPosition);
    glRotatef(spinDegrees(showClock().demoTime, 40.0), 0.0f, 0.0f, 1.0f);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap2);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);

    // Low-resolution pass. Blending is the last fade's (SRC_ALPHA,
    // ONE_MINUS_SRC_ALPHA): the map's alpha mixes the mesh with the black.
    glViewport(0, 0, 512, 512);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawMeshLit(sceneMesh(2));
    captureFrame();

    glViewport(0, 0, 800, 600);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hideLetterboxRows();
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap2);
    drawMeshLit(sceneMesh(2));

    // Wire glow, brighter on each note of channel 10.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    float glow = 0.03f + 0.03f * syncLevels()[10];
    glColor3f(glow, glow, glow);
    glBlendFunc(GL_ONE, GL_ONE);
    drawMeshWire(sceneMesh(2));

    // The control vertices through the same camera and spin.
    projectVertices(sceneMesh(3));

    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.3f, 0.3f, 0.3f);
    enterOverlay();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    crosshairs();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    glColor3f(0.4f, 0.4f, 0.5f);
    labels();

    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap);
    vertexSprites();

    glEnable(GL_DEPTH_TEST);
    enterOverlay();
    dimTextStates();
    drawNumberColumn(row);

    float lt = layerTime(showClock().demoTime, windowStart);
    drawLetterbox();
    drawSceneList(9, lt);   // credits
    drawSceneList(7, lt);   // fade
}
