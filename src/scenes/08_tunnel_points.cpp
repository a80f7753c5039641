// Tunnel rings and star field of window 8.
#include "scenes/08_tunnel_points.h"

#include "scenes/scene_kit.h"

#include "core/maths.h"
#include "core/state.h"

#include <cmath>


namespace {
constexpr float singlePi = 3.14159274f;

// Makes 60 random draws, three per point, in separate statements so that their order is fixed.
void buildRing(int k) {
    float angle[tunnelRingPoints]; // degrees, each in its own 18-degree sector
    float radius[tunnelRingPoints];
    for (int j = 0; j < tunnelRingPoints; ++j) {
        (void)randomBelow(360); // drawn and discarded; the sequence needs it
        // Spans 18 j - 9 to 18 j + 8 degrees, so sectors never overlap and the points stay in
        // order around the ring; point 0 may be negative.
        angle[j] = static_cast<float>(18 * j + randomBelow(18) - 9);
        // From 8 to just under 9, in steps of a thirtieth.
        radius[j] = static_cast<float>(randomBelow(30) / 30.0 + 8.0);
    }
    for (int j = 0; j < tunnelRingPoints; ++j) {
        float phi = static_cast<float>(static_cast<double>(singlePi) * angle[j] / 180.0);
        // Angle 0 points along +z and 90 degrees along +y.
        sceneState().tunnelRings[k][j] = {static_cast<float>(20 * k),
                             static_cast<float>(maths::sin(static_cast<double>(phi)) * radius[j]),
                             static_cast<float>(maths::cos(static_cast<double>(phi)) * radius[j])};
    }
}
} // namespace

void buildTunnelAndStars() {
    for (int k = 0; k < tunnelRingCount; ++k)
        buildRing(k);
    for (int i = 0; i < starCount; ++i) {
        // Separate statements keep the order of the draws x, y, z, brightness.
        float x = static_cast<float>(randomBelow(2000) - 1000);
        float y = static_cast<float>(randomBelow(2000) - 1000);
        float z = static_cast<float>(randomBelow(2000) - 1000);
        sceneState().starField.positions[i] = {x, y, z};
        sceneState().starField.brightness[i] = static_cast<float>(randomBelow(500) / 1000.0 + 0.5);
    }
}

// Shifts copies and leaves the stored rings alone, so slide is an absolute offset and does not add
// up over frames.
void tunnelLineVertices(float slide, Vec3 out[tunnelLineVertexCount]) {
    auto moved = [slide](const Vec3& p) { return Vec3{p.x + slide, p.y, p.z}; };
    int n = 0;
    for (int k = 0; k < tunnelDrawnRings; ++k)
        for (int j = 0; j < tunnelRingPoints; ++j) {
            out[n++] = moved(sceneState().tunnelRings[k][j]);
            // k + 1 reaches 300 at most, well inside the 401 rings.
            out[n++] = moved(sceneState().tunnelRings[k + 1][j]);
            out[n++] = moved(sceneState().tunnelRings[k][j]);
            out[n++] = moved(sceneState().tunnelRings[k][(j + 1) % tunnelRingPoints]);
        }
}

float tunnelSlide(uint32_t s) {
    // Dividing the unsigned value would give a huge positive slide; the cast turns s = 20 into
    // -20, hence -2.5.
    int32_t negated = static_cast<int32_t>(0u - s); // two's complement, no overflow
    return static_cast<float>(negated) / 8.0f;
}
