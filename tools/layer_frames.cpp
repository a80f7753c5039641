// Runs the show's start-up off-screen (its textures and layer lists) and writes
// each list at a few layer times as a PNG, to look at.
//
//   layer_frames [folder]     (default: layer-frames/)
//
// Lists are drawn over a dark slate screen so that their black layers show.
// The lists that draw the captured frame (2, 8, 10) get list 1 at time 500
// copied into the capture texture first, as a scene's capture would. The
// result list is drawn as the result screen draws it, under list 7, with the
// score 1234.
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "layers/layer_lists.h"
#include "platform/display/display.h"
#include "scenes/scene_kit.h"
#include "support/gl_test.h"
#include "textures/startup_textures.h"
#include "textures/texture_store.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
void clearScreen() {
    glViewport(0, 0, 800, 600);
    glClearColor(0.12f, 0.14f, 0.18f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void fillCapture() {
    clearScreen();
    drawLayerList(showLayerLists().lists[1], 500);
    captureFrame(); // as the scenes capture it
}
} // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "layer-frames";
    // The show's own start-up: its textures, layer lists and capture texture.
    if (!startHeadlessShow())
        return 1;
    makeResultTexture("1234");
    fillShowResultList();
    std::filesystem::create_directories(folder);

    const float times[] = {0, 50, 150, 250, 500, 950};
    int written = 0;
    for (int n = 0; n <= layerListCount; ++n) {
        for (float t : times) {
            if (n == 2 || n == 8 || n == 10)
                fillCapture();
            clearScreen();
            if (n == 0) {
                drawLayerList(showLayerLists().result, t);
                drawLayerList(showLayerLists().lists[7], t);
            } else {
                drawLayerList(showLayerLists().lists[n], t);
            }
            char name[64];
            std::snprintf(name, sizeof name, "%s_t%04d.png", n ? ("list" + std::to_string(100 + n).substr(1)).c_str()
                                                              : "result", static_cast<int>(t));
            // The frame buffer's alpha is a by-product of the blends; the
            // picture is what shows, so it is written opaque.
            std::vector<Rgba> screen = readScreen();
            for (Rgba& p : screen)
                p.a = 255;
            if (!writePng(folder + "/" + name, &screen[0].r, 800, 600)) {
                std::fprintf(stderr, "layer_frames: cannot write %s/%s\n", folder.c_str(), name);
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d frames written to %s\n", written, folder.c_str());
    closeDisplaySurface();
    return 0;
}
