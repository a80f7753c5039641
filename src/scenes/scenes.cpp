/*
 * Scans the half-open windows in order: 13800 gives 2, not 1.
 */
#include "scenes/scenes.h"

int sceneWindowAt(uint32_t t) {
    for (int i = 0; i < sceneWindowCount; ++i)
        if (t >= sceneWindows[i].from && t < sceneWindows[i].to)
            return i + 1;
    return 0;
}
