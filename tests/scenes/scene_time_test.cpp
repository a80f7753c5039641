// The scene kit's arithmetic: scene and layer times, spin angles, kicks,
// pulses, the build count of the structure and the screen mapping.
#include "scenes/05_structure_build_up.h"
#include "scenes/scene_kit.h"

#include <gtest/gtest.h>

TEST(SceneTime, UnsignedDifferencesAreExact) {
    const struct {
        uint32_t t, start;
        double s;
    } cases[] = {
        {13800, 13800, 0.0},
        {27599, 13800, 13799.0},
        {55200 + 6900, 55200, 6900.0},
        // A time before the start wraps rather than going negative; bodies
        // never see one, the arithmetic stays defined.
        {0, 1, 4294967295.0},
    };
    for (auto c : cases)
        EXPECT_EQ(sceneTime(c.t, c.start), c.s) << c.t << " - " << c.start;
}

TEST(SceneTime, LayerTimeSpansTheWindow) {
    const struct {
        uint32_t t, start;
        float layer;
    } cases[] = {
        {13800, 13800, 0.0f},
        {13800 + 6900, 13800, 500.0f},
        {27600, 13800, 1000.0f},
        {13800 + 1380, 13800, 100.0f},
        {13800 + 1, 13800, static_cast<float>(1.0 / 13.8)},
    };
    for (auto c : cases)
        EXPECT_EQ(layerTime(c.t, c.start), c.layer) << c.t;
    EXPECT_EQ(longLayerTime(69000 + 13800, 69000), 500.0f);
    EXPECT_EQ(longLayerTime(96600, 69000), 1000.0f);
}

TEST(SceneTime, SpinAnglesFollowTheFullDemoTime) {
    EXPECT_EQ(spinDegrees(13800, 100.0), 138.0f);
    EXPECT_EQ(spinDegrees(27600, 40.0), 690.0f);
    EXPECT_EQ(spinDegrees(41400, 40.0) - spinDegrees(27600, 40.0), 345.0f);
    // Negated as a signed 32-bit integer: the other way round.
    EXPECT_EQ(reverseSpinDegrees(55200, 40.0), -1380.0f);
    EXPECT_EQ(reverseSpinDegrees(0, 40.0), 0.0f);
    // Leads of either sign add to the unsigned time without wrapping.
    EXPECT_EQ(ledSpinDegrees(41400, 0, 40.0), 1035.0f);
    EXPECT_EQ(ledSpinDegrees(41400, 400, 40.0), 1045.0f);
    EXPECT_EQ(ledSpinDegrees(41400, -41400 - 300, 30.0), -10.0f);
    EXPECT_EQ(ledSpinDegrees(0xFFFFFFFFu, 1, 1.0), 4294967296.0f);
}

TEST(SceneMusic, KicksRoundTiesToEven) {
    const struct {
        float level;
        int32_t ms;
    } cases[] = {
        {0.0f, 0},
        {0.5f / 32.0f, 0}, // 0.5 adds nothing
        {1.5f / 32.0f, 2}, // 1.5 adds 2
        {2.5f / 32.0f, 2},
        {0.6f / 32.0f, 1},
        {0.5f, 16},
        {1.0f, 32},
    };
    for (auto c : cases)
        EXPECT_EQ(spinKick(c.level), c.ms) << c.level;
}

TEST(SceneMusic, PulsesRewindTheListTime) {
    const struct {
        float base, depth, level, time;
    } cases[] = {
        {1000, 400, 1, 600},   // the glow of the wireframe on a note
        {1000, 400, 0, 1000},  // at rest
        {1000, 1000, 1, 0},    // the enlarged android copies
        {800, 800, 0, 800},    // the structure's glow never fully gathers
        {800, 800, 0.5f, 400},
    };
    for (auto c : cases)
        EXPECT_EQ(pulseRewind(c.base, c.depth, c.level), c.time) << c.base << " " << c.level;
}

TEST(Structure, BuildCountGrowsFromTwoFacesToAll) {
    const struct {
        double s;
        int32_t n;
    } cases[] = {
        {0, 1},        // faces 0 and 1 from the first frame
        {1, 1},        // 1.01 rounds to 1
        {6900, 7000},  // 6999.5, ties to even
        {13799, 13998},
        {13800, 13999},
        {20000, 13999}, // held at the last face
    };
    for (auto c : cases)
        EXPECT_EQ(structureBuildCount(c.s, 14000), c.n) << c.s;
}

TEST(ScreenMapping, PixelsToDeviceCoordinates) {
    EXPECT_EQ(screenX(0), -1.0f);
    EXPECT_EQ(screenX(400), 0.0f);
    EXPECT_EQ(screenX(800), 1.0f);
    EXPECT_EQ(screenY(0), -1.0f);
    EXPECT_EQ(screenY(450), 0.5f);
    EXPECT_EQ(screenX(123.25f), static_cast<float>(123.25 / 400.0 - 1.0));
}
