// The point sets of window 8, built once at start-up: 401 jittered rings of
// 20 points around the x axis (ring k in the plane x = 20 k) and 5001 grey
// stars in a 2000-unit cube.
//
// Their 24060 + 20004 random draws sit right after mesh 1's and before the
// textures', so every later random value depends on their number and order.
#pragma once
#include "geometry/mesh.h"

#include <cstdint>

constexpr int tunnelRingCount = 401;
constexpr int tunnelRingPoints = 20;
constexpr int tunnelDrawnRings = 300; // segments from rings 0 ... 299 to their next
constexpr int starCount = 5001;
constexpr int tunnelRandomDraws = 3 * tunnelRingPoints * tunnelRingCount; // 24060
constexpr int starRandomDraws = 4 * starCount;                           // 20004

struct StarField {
    Vec3 positions[starCount];  // integers -1000 ... 999 as floats
    float brightness[starCount]; // 0.5 ... 0.999
};
// The rings and the stars live in the scenes' record (scene_kit.h).

// Draws the rings (per point: a discarded value, the angle jitter, the
// radius), then the stars (x, y, z, brightness), all through randomBelow.
void buildTunnelAndStars();

// The line batch of the tunnel, moved by slide along x: for ring k = 0 ... 299
// and point j, a line to point j of ring k + 1, then one to point j + 1 of the
// same ring (point 19 back to point 0, which closes the ring). 24000 vertices.
constexpr int tunnelLineVertexCount = tunnelDrawnRings * tunnelRingPoints * 4;
void tunnelLineVertices(float slide, Vec3 out[tunnelLineVertexCount]);

// The slide of the tunnel along x at scene time s (ms): -s / 8, s negated as a
// signed 32-bit integer, so -3450 at the window's end.
float tunnelSlide(uint32_t s);
