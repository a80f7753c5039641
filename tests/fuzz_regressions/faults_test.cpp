// The faults the fuzzers found, each pinned down on an input made in code.
#include "support/xm_builder.h"
#include "geometry/mesh.h"
#include "music/sequencer.h"

#include <algorithm>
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

// A volume envelope whose second point lies before its first is never
// reached: the slide from the first point runs on, 64 per tick here, and its
// 16.16 value once overflowed a signed add. It wraps as a register does, and
// the voice volume stays in its range throughout.
TEST(FuzzFaults, EnvelopeSlidingPastItsEndWrapsAndKeepsVolumesInRange) {
    TestSong song;
    song.speed = 16; // 64 rows of 16 ticks: one note sounds for 1024 ticks
    TestInstrument inst;
    inst.samples.push_back(TestSample{std::vector<int16_t>(64, 1000), true, 0, 64, 1});
    inst.volume.points = {{1, 64}, {0, 0}};
    inst.volume.type = 1;
    song.instruments.push_back(inst);
    song.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    std::vector<uint8_t> image = buildXm(song);
    std::unique_ptr<Module> m = loadModule(image.data(), image.size());
    ASSERT_TRUE(m);
    initVoices(44100);
    startSequencer(*m);
    std::vector<int32_t> levels;
    for (int t = 0; t < 1000; ++t) {
        advanceTick(*m);
        levels.push_back(sequencer().channels[0].envelopeVolume);
        for (const Voice& v : sequencer().voices)
            ASSERT_TRUE(v.volume >= 0 && v.volume <= 127 && v.targetLeft >= 0 && v.targetRight >= 0);
    }
    size_t start = std::find(levels.begin(), levels.end(), 128) - levels.begin();
    ASSERT_LT(start, size_t{20});
    bool wrapped = false;
    for (size_t t = start; t + 1 < levels.size(); ++t) {
        ASSERT_EQ(static_cast<int16_t>(levels[t + 1] - levels[t]), 64) << t;
        wrapped = wrapped || levels[t + 1] < levels[t];
    }
    EXPECT_TRUE(wrapped);
    initVoices(44100);
}

} // namespace
