// Window 7 (96600 ... 110400 ms): inside a spinning wireframe of mesh 5 under
// a 90-degree lens, the digit grid, the take-off counter and the boot console
// typed with its two-letter cursor; the glow list 2 pulses on channel 8.
#include "bitmap_font/bitmap_font.h"
#include "core/counters.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "music/playback.h"
#include "scenes/07_boot_lines.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"

#include <cstring>

namespace {
constexpr uint32_t bootStart = sceneWindows[6].from;
} // namespace

void drawBootConsole() {
    ++benchmark().counts[7];
    const uint32_t s = showClock().demoTime - bootStart;
    const Mesh& mesh = sceneMesh(5);

    setSceneCamera(90.0, 2200.0, 0.0, 3.0, 0.0);
    glDisable(GL_DEPTH_TEST); // no hidden-line removal
    glRotatef(reverseSpinDegrees(showClock().demoTime, 40.0), 0.0f, 0.0f, 1.0f);

    // Low-resolution wireframe; blending as inherited (off from this scene's
    // own last frame, on in the window's first frame).
    glViewport(0, 0, 512, 512);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.8f, 0.5f, 0.5f);
    drawMeshWire(mesh);
    captureFrame();

    glViewport(0, 0, 800, 600);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hideLetterboxRows();
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.1f); // clamps to white
    drawMeshWire(mesh);

    enterOverlay();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    drawDigitGrid("%d%d%d%d", 20000.0f);
    drawProgressLine("[Initialize takoff: %3.1f]", sceneTime(showClock().demoTime, bootStart));

    // The console, in the white the progress line left.
    BootDraw draws[bootDrawMax];
    const int n = bootConsoleDraws(s, draws);
    for (int i = 0; i < n; ++i) {
        std::memcpy(scratchBuffers().text, draws[i].text, sizeof draws[i].text);
        drawText(scratchBuffers().text, false, 1.0f, static_cast<float>(draws[i].row));
    }

    drawSceneList(2, pulseRewind(500.0f, 500.0f, syncLevels()[8]));
    drawLetterbox();
    drawSceneList(7, layerTime(showClock().demoTime, bootStart));
    glDisable(GL_BLEND);
}
