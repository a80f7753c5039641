// Frames of windows 1 to 5 as PNG files, to look at: the show's own start-up
// (meshes, textures, layer lists, scene lookups, the song), then for each
// window three shots at fixed scene times, each after a few frames that
// settle the state the bodies inherit.
//
//   scene_shots [directory]   (default: scene-shots beside the binary's cwd)
#include "core/state.h"
#include "core/window.h"
#include "music/playback.h"
#include "platform/clock/clock.h"
#include "scenes/scenes.h"
#include "show/startup.h"
#include "show/timeline.h"
#include "support/gl_test.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : "scene-shots";
    std::filesystem::create_directories(directory);
    if (!startHeadlessShow())
        return 1;

    const uint32_t sceneTimes[] = {1000, 6900, 12500};
    uint32_t start = showClock().musicStart;
    for (int window = 1; window <= 5; ++window) {
        for (uint32_t s : sceneTimes) {
            uint32_t t = sceneWindows[window - 1].from + s;
            for (uint32_t back : {60u, 40u, 20u, 0u}) {
                useVirtualClock(start + t - back);
                showClock().musicStart = start;
                runFrame();
            }
            char file[256];
            std::snprintf(file, sizeof file, "%s/window%d_%05u.png", directory.c_str(), window, s);
            // The off-screen surface keeps the frame after the swap.
            if (!writeScreenPng(file))
                std::fprintf(stderr, "scene_shots: cannot write %s\n", file);
            else
                std::printf("%s\n", file);
        }
    }
    // Windows 2 and 5 on a note of channels 5 and 10: the glow spread and the
    // android copies apart. The body runs alone, after the frame's sync.
    for (uint32_t t : {13800u + 6900u, 55200u + 6900u}) {
        useVirtualClock(start + t - 20);
        showClock().musicStart = start;
        runFrame();
        showClock().demoTime = t;
        syncLevels()[5] = 1.0f;
        syncLevels()[10] = 1.0f;
        (t < 55200 ? drawWireframe : drawStructureBuildUp)();
        char file[256];
        std::snprintf(file, sizeof file, "%s/window%d_%05u_note.png", directory.c_str(), t < 55200 ? 2 : 5, 6900u);
        if (writeScreenPng(file))
            std::printf("%s\n", file);
    }
    releaseDisplay();
    return 0;
}
