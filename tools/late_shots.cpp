// Builds everything the show precalculates, off-screen, then writes the frame
// at each given demo time as a PNG, so the scenes can be looked at one frame at
// a time. Two frames 20 ms apart run first, so each shot inherits the states
// of its own window's previous frame, as it does in the show.
//
//   late_shots [folder [ms ...]]   (default: shots/, three times in each of
//                                    windows 6 to 10)
//   Optional: --sync K=LEVEL sets a music-sync channel for every frame.
#include "frame/benchmark.h"
#include "frame/frame.h"
#include "frame/timeline.h"
#include "geometry/mesh_set.h"
#include "layers/layer_lists.h"
#include "music/playback.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "scenes/boot_console.h"
#include "scenes/camera_paths.h"
#include "scenes/scene_kit.h"
#include "scenes/tunnel.h"
#include "support/gl_test.h"
#include "text/font.h"
#include "textures/startup_textures.h"
#include "textures/texture_store.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// clang-format off
const uint32_t defaultTimes[] = {
     72000,  82800,  94000, // 6 camera flight
     98600, 103600, 109100, // 7 boot console
    113400, 124200, 135400, // 8 tunnel flight
    140000, 145000, 150500, // 9 mirror approach
    153800, 158800, 164300, // 10 end screen
};
// clang-format on

void precalculate() {
    allocateScratchBuffers();
    seedRandom(54);
    buildFontTexture();
    buildMeshes1To4();
    setupCameraPaths();
    buildMesh5();
    fillBootLines();
    buildTunnelAndStars();
    buildMesh6();
    if (!makeStartupTextures()) {
        std::fprintf(stderr, "late_shots: %s\n", startupTexturesError());
        std::exit(1);
    }
    fillShowLayerLists();
    buildMesh7(textureStore.entries[0].pixels);
    lookupSceneTextures();
}

float forcedSync[32];
bool forced[32];

void frameAt(uint32_t t) {
    // The virtual clock gives runFrame exactly this demo time.
    useVirtualClock(musicStartTime + t);
    runFrame();
    for (int k = 0; k < 32; ++k)
        if (forced[k])
            syncLevel[k] = forcedSync[k];
}
} // namespace

int main(int argc, char** argv) {
    std::string folder = "shots";
    std::vector<uint32_t> times;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sync") == 0 && i + 1 < argc) {
            int k = 0;
            float level = 0;
            if (std::sscanf(argv[++i], "%d=%f", &k, &level) == 2 && k >= 0 && k < 32) {
                forced[k] = true;
                forcedSync[k] = level;
            }
        } else if (folder == "shots" && times.empty() && !std::isdigit((unsigned char)argv[i][0])) {
            folder = argv[i];
        } else {
            times.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
        }
    }
    if (times.empty())
        times.assign(std::begin(defaultTimes), std::end(defaultTimes));

    useHeadlessDisplay();
    precalculate();
    musicStartTime = 1000;
    std::filesystem::create_directories(folder);
    for (uint32_t t : times) {
        for (int k = 0; k < 32; ++k)
            syncLevel[k] = forced[k] ? forcedSync[k] : 0.0f;
        for (uint32_t back : {40u, 20u, 0u}) {
            // Stay inside the window the shot is in.
            uint32_t when = t >= back ? t - back : t;
            if (sceneWindowAt(when) != sceneWindowAt(t))
                when = t;
            frameAt(when);
        }
        char name[64];
        std::snprintf(name, sizeof name, "/t%06u_w%d.png", t, sceneWindowAt(t));
        // runFrame swapped; read the frame back from the buffer shown.
        if (!writeScreenPng(folder + name))
            std::fprintf(stderr, "late_shots: cannot write %s\n", (folder + name).c_str());
        else
            std::printf("%s\n", (folder + name).c_str());
    }
    return 0;
}
