// Frames per second of each of windows 1 to 5, headless (EGL, 800 x 600, no
// vsync), through the whole frame (body, tail, swap) at fixed demo times in
// the middle of each window, after the real start-up data are made.
//
//   bench_scenes [frames per scene] [--plain-filtering | --immediate | --draw-hidden-rows]
//   (default 300 frames)
//
// --immediate draws with the per-vertex glBegin ... glEnd calls in place of
// the vertex arrays (the same pixels), to show what the arrays save.
// --plain-filtering sets every store texture to anisotropy 1 after start-up,
// to show what the driver's anisotropic filtering costs each scene.
// --draw-hidden-rows draws the rows the letterbox bars cover before them.
#include "bitmap_font/bitmap_font.h"
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "platform/clock/clock.h"
#include "scenes/03_vertex_analysis.h"
#include "scenes/scene_kit.h"
#include "show/startup.h"
#include "show/test_hooks.h"
#include "show/timeline.h"
#include "support/gl_test.h"
#include "textures/texture_store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    if (frames < 1)
        frames = 1;
    bool plainFiltering = argc > 2 && std::strcmp(argv[2], "--plain-filtering") == 0;
    bool immediate = argc > 2 && std::strcmp(argv[2], "--immediate") == 0;
    bool hiddenRows = argc > 2 && std::strcmp(argv[2], "--draw-hidden-rows") == 0;
    setSceneVertexArrays(!immediate);
    setSceneSkipsHiddenRows(!hiddenRows);
    if (!startHeadlessShow())
        return 1;

    if (plainFiltering) {
        for (int32_t i = 0; i < textureState().store.count; ++i) {
            glBindTexture(GL_TEXTURE_2D, textureState().store.entries[i].glName);
            glTexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY_EXT */, 1.0f);
        }
    }
    unsigned cores = std::thread::hardware_concurrency();
    std::printf("cores %u  renderer %s  %d frames per scene at 800 x 600, no vsync%s\n", cores,
                rendererName(), frames,
                plainFiltering ? ", anisotropy 1" : immediate ? ", immediate calls" : hiddenRows ? ", hidden rows drawn" : ", vertex arrays");
    uint32_t start = showClock().musicStart;
    for (int window = 1; window <= 5; ++window) {
        // Frames spread over 100 ms around the middle of the window, so the
        // spins move as in the show.
        uint32_t middle = sceneWindows[window - 1].from + 6900;
        for (int i = 0; i < 10; ++i) { // warm-up
            useVirtualClock(start + middle);
            showClock().musicStart = start;
            runFrame();
        }
        glFinish();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            useVirtualClock(start + middle + static_cast<uint32_t>(i % 100));
            showClock().musicStart = start;
            runFrame();
        }
        glFinish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("window %d at %6u ms: %7.1f frames per second (%.2f ms a frame)  [%u cores]\n", window, middle,
                    frames / seconds, 1000.0 * seconds / frames, cores);
    }

    // The heaviest pieces of the bodies alone, at the full-size viewport.
    auto piece = [&](const char* what, auto draw) {
        glViewport(0, 0, 800, 600);
        draw();
        glFinish();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            draw();
        glFinish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("  %-44s %7.2f ms  [%u cores]\n", what, 1000.0 * seconds / frames, cores);
    };
    std::printf("pieces, per call:\n");
    piece("digit grid (1183 lines, 5915 draws)", [] {
        enterOverlay();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, fontTexture());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDisable(GL_DEPTH_TEST);
        drawDigitGrid("%3d %3d %3d %3d", 10000.0f);
    });
    piece("wireframe of mesh 4 (14000 faces)", [] {
        setSceneCamera(54.0, 2200.0, 0.0, 707.0, 0.0);
        glDisable(GL_TEXTURE_2D);
        drawMeshWire(sceneMesh(4));
    });
    piece("lit mesh 2 (12800 faces), sphere-mapped", [] {
        setSceneCamera(54.0, 1200.0, 0.0, 303.0, 0.0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap2);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawMeshLit(sceneMesh(2));
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    });
    piece("chrome mesh 7 (5120 faces, two passes)", [] {
        setSceneCamera(54.0, 1200.0, 0.0, 256.0, 0.0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap2);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawMeshChrome(sceneMesh(7), 0.4f, 0.4f, 0.5f);
        glDisable(GL_BLEND);
    });
    piece("projection of the 418 points of mesh 3", [] {
        setSceneCamera(54.0, 1200.0, 0.0, 303.0, 0.0);
        projectVertices(sceneMesh(3));
    });
    piece("number column (91 lines)", [] {
        enterOverlay();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, fontTexture());
        drawNumberColumn(0);
    });
    piece("capture of the 512 x 512 pass", [] { captureFrame(); });
    for (int list : {1, 2, 10}) {
        char what[64];
        std::snprintf(what, sizeof what, "layer list %d", list);
        piece(what, [list] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawSceneList(list, 500.0f);
        });
    }
    releaseDisplay();
    return 0;
}
