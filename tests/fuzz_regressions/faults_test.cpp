// The faults the fuzzers found, each pinned down on an input made in code.
#include "geometry/mesh.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// A packed mesh whose box holds the given floats and whose n points have
// codes that repeat with period 5 on every axis, so a finite box merges them.
std::vector<uint8_t> packedWithBox(float box, int32_t n) {
    std::vector<uint8_t> bytes(24 + 3 * static_cast<size_t>(n));
    for (int k = 0; k < 6; ++k) {
        float f = k < 3 ? box : -box;
        std::memcpy(bytes.data() + 4 * k, &f, sizeof f);
    }
    for (int32_t i = 0; i < 3 * n; ++i)
        bytes[24 + i] = static_cast<uint8_t>(i % n % 5 * 50);
    return bytes;
}

// A NaN or infinite box makes every decoded point NaN, and NaN equals nothing:
// each corner of each strip triangle is a vertex of its own. That once filled
// the point table and looped for ever; now it gives 3 vertices per triangle.
TEST(FuzzFaults, NonFiniteBoxDecodesEveryCornerAsItsOwnVertex) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float box : {nan, inf}) {
        for (int32_t n : {3, 40, 700}) {
            std::vector<uint8_t> bytes = packedWithBox(box, n);
            Mesh mesh{};
            decodePackedMesh(bytes.data(), static_cast<int32_t>(bytes.size()), mesh);
            EXPECT_EQ(mesh.faceCount, n - 2) << box << " " << n;
            EXPECT_EQ(mesh.vertexCount, 3 * (n - 2)) << box << " " << n;
            buildMeshAdjacency(mesh); // the passes take such a mesh too
            subdivideMesh(mesh, 1);
            computeVertexNormals(mesh);
            EXPECT_EQ(mesh.faceCount, 4 * (n - 2));
            releaseMesh(mesh);
        }
    }
    // The same codes in a finite box merge to the 5 distinct points.
    std::vector<uint8_t> bytes = packedWithBox(1.0f, 40);
    Mesh mesh{};
    decodePackedMesh(bytes.data(), static_cast<int32_t>(bytes.size()), mesh);
    EXPECT_EQ(mesh.vertexCount, 5);
    releaseMesh(mesh);
}

} // namespace
