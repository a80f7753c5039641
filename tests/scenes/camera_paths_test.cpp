#include "scenes/06_camera_paths.h"
#include "scenes/scene_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
void expectVec(Vec3 got, Vec3 want, const char* what) {
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

// The segment formula written out independently: cubic Bezier with control
// points p0, p0 + t0, p1 - t1, p1.
Vec3 bezier(const CameraPath& p, int i, double w) {
    auto c = [&](float a, float ta, float b, float tb) {
        double v = 1 - w;
        return v * v * v * a + 3 * v * v * w * (a + ta) + 3 * v * w * w * (b - tb) + w * w * w * b;
    };
    const Vec3 &a = p.pathKeys[i], &ta = p.pathTangents[i], &b = p.pathKeys[i + 1],
               &tb = p.pathTangents[i + 1];
    return {float(c(a.x, ta.x, b.x, tb.x)), float(c(a.y, ta.y, b.y, tb.y)),
            float(c(a.z, ta.z, b.z, tb.z))};
}
} // namespace

TEST(CameraPaths, KeysAndTangents) {
    setupCameraPaths();
    for (const CameraPath* p : {&sceneState().eyePath, &sceneState().targetPath}) {
        EXPECT_EQ(p->pathKeyCount, 39);
        EXPECT_EQ(p->firstParam, 0.0f);
        EXPECT_EQ(p->lastParam, 38.0f);
    }
    expectVec(sceneState().eyePath.pathKeys[3], {-372.9207f, 675.5685f, 162.8552f}, "eye 3");
    expectVec(sceneState().targetPath.pathKeys[3], {60.0518f, 54.5949f, -59.6811f}, "target 3");
    expectVec(sceneState().eyePath.pathKeys[38], {-468.9157f, -411.3625f, 89.8015f}, "eye 38");
    expectVec(sceneState().targetPath.pathKeys[0], {-376.3869f, -517.2318f, 89.8015f}, "target 0");
    // Ends use the one-sided chord, inner keys the chord across the key.
    EXPECT_EQ(sceneState().eyePath.pathTangents[0].x, float((147.7611 - 351.7244) / 6));
    EXPECT_NEAR(sceneState().eyePath.pathTangents[38].y, (-411.3625 + 266.9364) / 6, 1e-4);
    EXPECT_NEAR(sceneState().targetPath.pathTangents[10].z, (-53.2979 + 56.6841) / 6, 1e-5);
}

TEST(CameraPaths, PassesThroughEveryKeyAndClampsAtTheEnds) {
    setupCameraPaths();
    for (const CameraPath* p : {&sceneState().eyePath, &sceneState().targetPath}) {
        for (int k = 0; k < 39; ++k)
            expectVec(evalCameraPath(*p, float(k)), p->pathKeys[k], "key");
        for (float u : {0.0f, -0.001f, -5.0f, -std::numeric_limits<float>::infinity()})
            expectVec(evalCameraPath(*p, u), p->pathKeys[0], "below first");
        for (float u : {38.0f, 38.001f, 100.0f, std::numeric_limits<float>::infinity()})
            expectVec(evalCameraPath(*p, u), p->pathKeys[38], "above last");
        // NaN falls in no segment: the first key, never a read outside.
        expectVec(evalCameraPath(*p, std::nanf("")), p->pathKeys[0], "nan");
    }
}

TEST(CameraPaths, SegmentAndWeightInside) {
    setupCameraPaths();
    struct Case {
        float u;
        int segment;
        double w;
    };
    const Case cases[] = {
        {37.5f, 37, 0.5},     // the window's last frame
        {3.25f, 3, 0.25},
        {17.75f, 17, 0.75},
        {0.5f, 0, 0.5},       // keys 0 and 1 are data even if the show never gets there
        {37.999f, 37, 37.999f - 37.0},
    };
    for (const CameraPath* p : {&sceneState().eyePath, &sceneState().targetPath})
        for (const Case& c : cases) {
            Vec3 got = evalCameraPath(*p, c.u);
            Vec3 want = bezier(*p, c.segment, c.w);
            EXPECT_NEAR(got.x, want.x, 1e-3) << c.u;
            EXPECT_NEAR(got.y, want.y, 1e-3) << c.u;
            EXPECT_NEAR(got.z, want.z, 1e-3) << c.u;
        }
    // The midpoint of a segment is (p0 + p1) / 2 + 3 (t0 - t1) / 8 exactly.
    Vec3 m = evalCameraPath(sceneState().eyePath, 37.5f);
    const Vec3 &a = sceneState().eyePath.pathKeys[37], &b = sceneState().eyePath.pathKeys[38];
    const Vec3 &ta = sceneState().eyePath.pathTangents[37], &tb = sceneState().eyePath.pathTangents[38];
    EXPECT_NEAR(m.x, (a.x + b.x) / 2.0 + 3.0 * (ta.x - tb.x) / 8.0, 1e-3);
    EXPECT_NEAR(m.y, (a.y + b.y) / 2.0 + 3.0 * (ta.y - tb.y) / 8.0, 1e-3);
}

TEST(CameraPaths, CurveIsContinuousAcrossKeys) {
    // Catmull-Rom in Bezier form: value and direction carry over each key.
    setupCameraPaths();
    const float e = 1e-3f;
    for (int k = 4; k <= 37; ++k) {
        Vec3 before = evalCameraPath(sceneState().eyePath, float(k) - e);
        Vec3 at = evalCameraPath(sceneState().eyePath, float(k));
        Vec3 after = evalCameraPath(sceneState().eyePath, float(k) + e);
        // Derivative at a key is 3 T per unit of u from either side.
        double slopeIn = (at.x - before.x) / e, slopeOut = (after.x - at.x) / e;
        EXPECT_NEAR(slopeIn, 3.0 * sceneState().eyePath.pathTangents[k].x, 0.5 + 0.01 * std::fabs(slopeIn)) << k;
        EXPECT_NEAR(slopeOut, 3.0 * sceneState().eyePath.pathTangents[k].x, 0.5 + 0.01 * std::fabs(slopeOut)) << k;
    }
}
