// The whole precalculation, as the show runs it: the progress steps and the
// place of the scene data in the one random sequence.
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "core/window.h"
#include "geometry/mesh_set.h"
#include "platform/clock/clock.h"
#include "platform/display/display.h"
#include "scenes/06_camera_paths.h"
#include "scenes/07_boot_lines.h"
#include "scenes/08_tunnel_points.h"
#include "scenes/scene_kit.h"
#include "show/benchmark.h"
#include "show/options.h"
#include "show/startup.h"
#include "show/test_hooks.h"
#include "show/timeline.h"
#include "support/gl_test.h"
#include "textures/texture_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(StartupOrder, HundredFiftyStepsAndTheDrawsInTheirPlace) {
    // startShow opens its own headless display; one that an earlier test
    // opened is closed first.
    // The store holds 100 entries; a start-up run again in this process (test
    // repeats) begins from an empty one, as the show's single start-up does.
    if (displayIsOpen())
        releaseTextureStore();
    if (displayIsOpen())
        releaseDisplay();
    char program[] = "zyn";
    char* argv[] = {program, nullptr};
    readCommandLine(1, argv);
    ShowOptions options;
    options.headless = true;
    ASSERT_TRUE(startShow(options));

    EXPECT_EQ(progressSteps(), 150);
    const uint64_t meshDraws = 162, tunnelDraws = 24060, starDraws = 20004, textureDraws = 865;
    EXPECT_EQ(randomDraws(), meshDraws + tunnelDraws + starDraws + textureDraws);
    uint32_t state = randomState();
    seedRandom(54);
    for (uint64_t i = 0; i < meshDraws + tunnelDraws + starDraws + textureDraws; ++i)
        (void)randomNext();
    EXPECT_EQ(randomState(), state);

    // The tunnel and stars took the draws right after mesh 1's: building them
    // again from that point gives the same points.
    std::vector<Vec3> rings(&sceneState().tunnelRings[0][0], &sceneState().tunnelRings[0][0] + tunnelRingCount * tunnelRingPoints);
    std::vector<float> brightness(sceneState().starField.brightness, sceneState().starField.brightness + starCount);
    seedRandom(54);
    for (uint64_t i = 0; i < meshDraws; ++i)
        (void)randomNext();
    buildTunnelAndStars();
    EXPECT_EQ(std::memcmp(rings.data(), sceneState().tunnelRings, rings.size() * sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(brightness.data(), sceneState().starField.brightness, starCount * sizeof(float)), 0);

    // The rest of the scene data is in place.
    EXPECT_STREQ(sceneState().bootLines[14], "[L10] All systems fully functional...OK");
    EXPECT_EQ(sceneState().eyePath.pathKeys[3].x, -372.9207f);
    EXPECT_EQ(sceneState().targetPath.pathKeyCount, 39);
    for (int n = 1; n <= startupMeshCount; ++n)
        EXPECT_EQ(startupMesh(n).faceCount, meshRecipes[n - 1].faces) << "mesh " << n;

    // Then the middle of each late window through the frame loop's own frame,
    // on the start-up's real data: every window shows a picture, windows 6 to
    // 9 under the letterbox bars.
    resetBenchmark();
    const uint32_t start = showClock().musicStart;
    struct Shot {
        int window;
        uint32_t t;
        int minLitPercent;
    };
    const Shot shots[] = {{6, 82800, 50}, {7, 103500, 20}, {8, 124200, 20}, {9, 144900, 25}, {10, 158700, 1}};
    for (const Shot& shot : shots) {
        useVirtualClock(start + shot.t);
        runFrame();
        std::vector<Rgba> screen = readScreen();
        int lit = 0;
        for (Rgba p : screen)
            lit += (p.r > 24 || p.g > 24 || p.b > 24) ? 1 : 0;
        EXPECT_GE(lit * 100 / int(screen.size()), shot.minLitPercent) << "window " << shot.window;
        if (shot.window < 10) {
            Rgba bar = screenPixel(screen, 400, 5);
            EXPECT_LT(bar.r + bar.g + bar.b, 30) << "window " << shot.window;
        }
        writeScreenPng(artefactPath("startup_window" + std::to_string(shot.window) + ".png"));
    }
    for (int w = 6; w <= 9; ++w)
        EXPECT_EQ(benchmark().counts[w], 1) << w;
}
