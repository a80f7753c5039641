// Window 1, 0 ... 13.8 s: the title composition of layer list 1, nudged
// forward in time by channel 1. The list carries its own bars and fades.
#include "core/counters.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "music/playback.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"


void drawTitle() {
    ++benchmark().counts[1];
    float jitter = 10.0f * syncLevels()[1];
    // The viewport is the full window the context was set up with.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.9f, 0.9f, 1.0f);
    enterOverlay();
    float tau = layerTime(showClock().demoTime, 0);
    // No jitter in the first tenth, so the title starts exactly at 0.
    drawSceneList(1, tau > 100.0f ? tau + jitter : tau);
}
