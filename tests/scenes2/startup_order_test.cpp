// The whole precalculation, as the show runs it: the progress steps and the
// place of the scene data in the one random sequence.
#include "frame/frame.h"
#include "frame/options.h"
#include "frame/startup.h"
#include "frame/window.h"
#include "geometry/mesh_set.h"
#include "platform/display.h"
#include "scenes/boot_console.h"
#include "scenes/camera_paths.h"
#include "scenes/tunnel.h"
#include "text/progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(StartupOrder, HundredFiftyStepsAndTheDrawsInTheirPlace) {
    // startShow opens its own headless display; one that an earlier test
    // opened is closed first.
    if (platformDisplayIsOpen())
        releaseDisplay();
    char program[] = "zyn";
    char* argv[] = {program, nullptr};
    readCommandLine(1, argv);
    ShowOptions options;
    options.headless = true;
    ASSERT_TRUE(startShow(options));

    EXPECT_EQ(progressSteps, 150);
    const uint64_t meshDraws = 162, tunnelDraws = 24060, starDraws = 20004, textureDraws = 865;
    EXPECT_EQ(randomDraws(), meshDraws + tunnelDraws + starDraws + textureDraws);
    uint32_t state = randomState();
    seedRandom(54);
    for (uint64_t i = 0; i < meshDraws + tunnelDraws + starDraws + textureDraws; ++i)
        (void)randomNext();
    EXPECT_EQ(randomState(), state);

    // The tunnel and stars took the draws right after mesh 1's: building them
    // again from that point gives the same points.
    std::vector<Vec3> rings(&tunnelRings[0][0], &tunnelRings[0][0] + tunnelRingCount * tunnelRingPoints);
    std::vector<float> brightness(starField.brightness, starField.brightness + starCount);
    seedRandom(54);
    for (uint64_t i = 0; i < meshDraws; ++i)
        (void)randomNext();
    buildTunnelAndStars();
    EXPECT_EQ(std::memcmp(rings.data(), tunnelRings, rings.size() * sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(brightness.data(), starField.brightness, starCount * sizeof(float)), 0);

    // The rest of the scene data is in place.
    EXPECT_STREQ(bootLines[14], "[L10] All systems fully functional...OK");
    EXPECT_EQ(eyePath.pathKeys[3].x, -372.9207f);
    EXPECT_EQ(targetPath.pathKeyCount, 39);
    for (int n = 1; n <= startupMeshCount; ++n)
        EXPECT_EQ(startupMesh(n).faceCount, meshRecipes[n - 1].faces) << "mesh " << n;
}
