// Drawing time of every layer list with the real start-up textures, headless
// (EGL, llvmpipe), each draw finished before the clock stops. The lists that
// draw the captured frame use the capture texture as start-up leaves it.
//
//   bench_layers [draws per list]     (default 50)
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "layers/layer_lists.h"
#include "platform/display/display.h"
#include "support/gl_test.h"
#include "textures/startup_textures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    int draws = argc > 1 ? std::atoi(argv[1]) : 50;
    if (draws < 1)
        draws = 1;
    // The show's own start-up: its textures, layer lists and capture texture.
    if (!startHeadlessShow())
        return 1;
    makeResultTexture("1234");
    fillShowResultList();
    unsigned cores = std::thread::hardware_concurrency();
    std::printf("cores %u  renderer %s  %d draws per list\n", cores, rendererName(), draws);
    glViewport(0, 0, 800, 600);
    double total = 0;
    for (int n = 0; n <= layerListCount; ++n) {
        const LayerList& list = n ? showLayerLists().lists[n] : showLayerLists().result;
        glClear(GL_COLOR_BUFFER_BIT);
        drawLayerList(list, 500); // the first draw builds the renderer's shaders
        glFinish();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < draws; ++i)
            drawLayerList(list, static_cast<float>(i * 1000 / draws));
        glFinish();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / draws;
        total += ms;
        std::printf("%-7s %2d layers  %7.3f ms per draw  (cores %u)\n", n ? ("list " + std::to_string(n)).c_str() : "result",
                    list.count, ms, cores);
    }
    std::printf("all fourteen lists once: %.3f ms (cores %u)\n", total, cores);
    closeDisplaySurface();
    return 0;
}
