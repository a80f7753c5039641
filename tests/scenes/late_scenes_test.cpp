#include "scenes/06_camera_flight.h"
#include "scenes/09_mirror_approach.h"
#include "scenes/scene_kit.h"

#include "scenes/06_camera_paths.h"

#include <gtest/gtest.h>

TEST(FlightTime, PathParameterOverTheWindow) {
    struct Case {
        uint32_t s;
        float u;
    };
    const Case cases[] = {{0, 3.0f}, {400, 3.5f}, {13800, 20.25f}, {27600, 37.5f}};
    for (const Case& c : cases)
        EXPECT_EQ(flightParam(c.s), c.u) << c.s;
    // The first frame's camera is key 3 of both paths.
    setupCameraPaths();
    Vec3 eye = evalCameraPath(sceneState().eyePath, flightParam(0));
    Vec3 centre = evalCameraPath(sceneState().targetPath, flightParam(0));
    EXPECT_EQ(eye.x, -372.9207f);
    EXPECT_EQ(eye.y, 675.5685f);
    EXPECT_EQ(eye.z, 162.8552f);
    EXPECT_EQ(centre.x, 60.0518f);
    EXPECT_EQ(centre.y, 54.5949f);
    EXPECT_EQ(centre.z, -59.6811f);
}

TEST(FlightTime, GlowGreyFollowsChannelTen) {
    // 0.01 + 0.04 * level in double, rounded once to float: the nearest
    // floats to 0.01, 0.03 and 0.05.
    EXPECT_EQ(flightGlowGrey(0.0f), 0.01f);
    EXPECT_EQ(flightGlowGrey(0.5f), 0.03f);
    EXPECT_EQ(flightGlowGrey(1.0f), 0.05f);
}

TEST(MirrorTime, DistanceAngleAndOutline) {
    struct Case {
        uint32_t s;
        float distance, angle, grey;
    };
    // Each value is the double expression rounded once to float, written out
    // (512 - 13800 / 55 = 261.0909...; 5500 / 138000 = 0.039855...).
    // clang-format off
    const Case cases[] = {
        {     0, 512.0f,      220.0f, 0.0f },          // outline black, adds nothing
        {  5500, 412.0f,      495.0f, 0.0398550741f },
        { 13800, 261.090912f, 910.0f, 0.1f },          // faint to the end
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(mirrorDistance(c.s), c.distance) << c.s;
        EXPECT_EQ(mirrorAngle(c.s), c.angle) << c.s;
        EXPECT_EQ(mirrorOutlineGrey(c.s), c.grey) << c.s;
    }
    EXPECT_NEAR(mirrorDistance(13800), 261.1, 0.05);
    EXPECT_LE(mirrorOutlineGrey(13799), 0.1f);
}
