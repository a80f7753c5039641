// The benchmark result screen, the body of window 10 in benchmark mode.
#include "show/benchmark.h"

#include "core/state.h"
#include "fixedgl/gl.h"
#include "layers/layer_lists.h"
#include "show/timeline.h"
#include "textures/startup_textures.h"

#include <cstdio>

void showResultScreen() {
    if (benchmark().resultPending) {
        std::snprintf(scratchBuffers().result, textScratchSize, "%d", benchmark().score);
        // The registration draws and presents the progress screen once more
        // (151 steps: 100.67 percent) before this frame goes on.
        makeResultTexture(scratchBuffers().result);
        fillShowResultList();
        benchmark().resultPending = false;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The result screen under the fade of layer list 7.
    float t = static_cast<float>((showClock().demoTime - resultWindowStart) / 13.8);
    drawLayerList(showLayerLists().result, t);
    drawLayerList(showLayerLists().lists[7], t);
}
