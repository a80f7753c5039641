#include "scenes/08_tunnel_points.h"
#include "scenes/scene_kit.h"

#include "core/state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Start-up state before the tunnel: seed 54 and the 162 draws of mesh 1's dents.
void seedAsAtStartup() {
    seedRandom(54);
    for (int i = 0; i < 162; ++i)
        (void)randomBelow(1000);
}
} // namespace

TEST(TunnelAndStars, DrawCountsAndSequencePlacement) {
    seedAsAtStartup();
    uint64_t before = randomDraws();
    buildTunnelAndStars();
    EXPECT_EQ(randomDraws() - before, 24060u + 20004u);
    uint32_t after = randomState();

    // The same state as drawing the values in a plain loop.
    seedRandom(54);
    for (int i = 0; i < 162 + 24060 + 20004; ++i)
        (void)randomNext();
    EXPECT_EQ(randomState(), after);
}

TEST(TunnelAndStars, RingsFollowTheDrawOrder) {
    // Ring 0 recomputed from the sequence itself: per point a discarded value,
    // the angle jitter, then the radius.
    seedAsAtStartup();
    buildTunnelAndStars();
    seedAsAtStartup();
    for (int j = 0; j < tunnelRingPoints; ++j) {
        (void)randomBelow(360);
        float a = float(18 * j + randomBelow(18) - 9);
        float r = float(randomBelow(30) / 30.0 + 8.0);
        float phi = float(double(3.14159274f) * a / 180.0);
        EXPECT_EQ(sceneState().tunnelRings[0][j].x, 0.0f);
        EXPECT_NEAR(sceneState().tunnelRings[0][j].y, std::sin(phi) * r, 1e-5) << j;
        EXPECT_NEAR(sceneState().tunnelRings[0][j].z, std::cos(phi) * r, 1e-5) << j;
    }
}

TEST(TunnelAndStars, RingGeometry) {
    seedAsAtStartup();
    buildTunnelAndStars();
    for (int k = 0; k < tunnelRingCount; ++k) {
        float prevAngle = -1000;
        for (int j = 0; j < tunnelRingPoints; ++j) {
            const Vec3& p = sceneState().tunnelRings[k][j];
            ASSERT_EQ(p.x, float(20 * k));
            double r = std::hypot(p.y, p.z);
            ASSERT_GE(r, 8.0 - 1e-4);
            ASSERT_LE(r, 8.0 + 29.0 / 30.0 + 1e-4);
            // Angle measured from +z towards +y, within its own sector.
            double a = std::atan2(p.y, p.z) * 180.0 / M_PI;
            if (a < -9.5)
                a += 360.0;
            ASSERT_GE(a, 18.0 * j - 9 - 1e-3) << k << " " << j;
            ASSERT_LE(a, 18.0 * j + 8 + 1e-3) << k << " " << j;
            ASSERT_GT(a, prevAngle);
            prevAngle = float(a);
        }
    }
}

TEST(TunnelAndStars, StarsWithinTheirRanges) {
    seedAsAtStartup();
    buildTunnelAndStars();
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < starCount; ++i) {
        const Vec3& p = sceneState().starField.positions[i];
        for (float c : {p.x, p.y, p.z}) {
            ASSERT_EQ(c, std::floor(c));
            ASSERT_GE(c, -1000.0f);
            ASSERT_LE(c, 999.0f);
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
        float b = sceneState().starField.brightness[i];
        ASSERT_GE(b, 0.5f);
        ASSERT_LE(b, 0.999f + 1e-6f);
    }
    // 15003 coordinates in 2000 values reach both ends of the range.
    EXPECT_LT(lo, -990.0f);
    EXPECT_GT(hi, 990.0f);
}

TEST(TunnelSlide, StartAndEndOfTheWindow) {
    struct Case {
        uint32_t s;
        float slide;
    };
    const Case cases[] = {{0, 0.0f}, {8, -1.0f}, {13800, -1725.0f}, {27600, -3450.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(tunnelSlide(c.s), c.slide) << c.s;
    // At the window's end ring 172 stands at x = -10 and ring 173 at x = 10:
    // the camera at x = 0 sits between them.
    seedAsAtStartup();
    buildTunnelAndStars();
    float d = tunnelSlide(27600);
    EXPECT_EQ(sceneState().tunnelRings[172][0].x + d, -10.0f);
    EXPECT_EQ(sceneState().tunnelRings[173][0].x + d, 10.0f);
    EXPECT_EQ(sceneState().tunnelRings[0][0].x + tunnelSlide(0), 0.0f);
}

TEST(TunnelLines, RingsJoinAlongAndAroundAndCloseAtPointNineteen) {
    seedAsAtStartup();
    buildTunnelAndStars();
    static Vec3 lines[tunnelLineVertexCount];
    const float d = -100.0f;
    tunnelLineVertices(d, lines);
    auto at = [&](int k, int j) {
        Vec3 p = sceneState().tunnelRings[k][j];
        return Vec3{p.x + d, p.y, p.z};
    };
    auto same = [](Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    struct Case {
        int k, j;
    };
    const Case cases[] = {{0, 0}, {0, 19}, {150, 7}, {299, 18}, {299, 19}};
    for (const Case& c : cases) {
        const Vec3* v = lines + 4 * (c.k * tunnelRingPoints + c.j);
        EXPECT_TRUE(same(v[0], at(c.k, c.j))) << c.k << "," << c.j;
        EXPECT_TRUE(same(v[1], at(c.k + 1, c.j))) << c.k << "," << c.j;
        EXPECT_TRUE(same(v[2], at(c.k, c.j))) << c.k << "," << c.j;
        EXPECT_TRUE(same(v[3], at(c.k, (c.j + 1) % 20))) << c.k << "," << c.j;
    }
    // Point 19 joins point 0 of its own ring; ring 300 is reached but never
    // gets lines of its own, rings beyond it are never touched.
    EXPECT_TRUE(same(lines[4 * 19 + 3], at(0, 0)));
    float farthest = -1e9f;
    for (const Vec3& v : lines)
        farthest = std::max(farthest, v.x);
    EXPECT_EQ(farthest, 20.0f * 300 + d);
}
