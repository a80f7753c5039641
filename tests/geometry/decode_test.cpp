// The packed mesh decoder on packed bytes made in code.
#include "fixtures.h"
#include "geometry/mesh.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    std::vector<Code3> points;
    int extraBytes;
    int32_t vertexCount;
    std::vector<std::array<int32_t, 3>> faces;
};

TEST(DecodePackedMesh, StripsMergePointsAndDropCollapsedTriangles) {
    const Code3 a{0, 0, 0}, b{255, 0, 0}, c{0, 255, 0}, d{255, 255, 0}, e{0, 0, 255}, f{255, 0, 255};
    const DecodeCase cases[] = {
        // Odd triangles swap their first two points: (c, b, d).
        {"two triangles", {a, b, c, d}, 0, 4, {{0, 1, 2}, {2, 1, 3}}},
        {"one tail byte ignored", {a, b, c, d}, 1, 4, {{0, 1, 2}, {2, 1, 3}}},
        {"two tail bytes ignored", {a, b, c, d}, 2, 4, {{0, 1, 2}, {2, 1, 3}}},
        // A point met again takes the index of its first appearance.
        {"reused point", {a, b, c, a}, 0, 3, {{0, 1, 2}, {2, 1, 0}}},
        // Equal codes are one vertex; triangles with two equal corners drop.
        {"merged points", {a, b, b, c}, 0, 3, {}},
        // Two strips joined by repeated points: the join's four triangles drop,
        // and d e f lands on an odd triangle, (e, d, f).
        {"joined strips", {a, b, c, c, d, d, e, f}, 0, 6, {{0, 1, 2}, {4, 3, 5}}},
        {"three points", {a, b, c}, 0, 3, {{0, 1, 2}}},
    };
    for (const DecodeCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<uint8_t> bytes = packBytes({1, 1, 1}, {-1, -1, -1}, test.points);
        bytes.resize(bytes.size() + test.extraBytes, 0x7f);
        Mesh mesh{};
        decodePackedMesh(bytes.data(), static_cast<int32_t>(bytes.size()), mesh);
        EXPECT_EQ(mesh.vertexCount, test.vertexCount);
        ASSERT_EQ(mesh.faceCount, static_cast<int32_t>(test.faces.size()));
        for (size_t i = 0; i < test.faces.size(); ++i) {
            const MeshFace& face = mesh.faces[i];
            EXPECT_EQ((std::array<int32_t, 3>{face.vert0, face.vert1, face.vert2}), test.faces[i]) << "face " << i;
            EXPECT_EQ(face.edge01, -1);
            EXPECT_EQ(face.edge12, -1);
            EXPECT_EQ(face.edge20, -1);
        }
        EXPECT_EQ(mesh.valence, nullptr);
        releaseMesh(mesh);
    }
}

TEST(DecodePackedMesh, CodesSpanTheBoxAroundItsCentre) {
    // x from -2 to 10 (centre 4), y flat at 7, z from -1 to 1.
    std::vector<uint8_t> bytes =
        packBytes({10, 7, 1}, {-2, 7, -1}, {{0, 0, 0}, {255, 255, 255}, {51, 128, 0}, {0, 0, 255}});
    Mesh mesh{};
    decodePackedMesh(bytes.data(), static_cast<int32_t>(bytes.size()), mesh);
    ASSERT_EQ(mesh.vertexCount, 4);
    struct Expect {
        float x, y, z;
    };
    // Code 0 is -(max - min) / 2, code 255 is +(max - min) / 2; 51 is a fifth.
    const Expect want[] = {{-6, 0, -1}, {6, 0, 1}, {-3.6f, 0, -1}, {-6, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(mesh.vertices[i].x, want[i].x) << i;
        EXPECT_EQ(mesh.vertices[i].y, 0.0f) << i; // a flat axis decodes to 0
        EXPECT_EQ(mesh.vertices[i].z, want[i].z) << i;
    }
    EXPECT_EQ(mesh.vertices[0].x, -6.0f);
    EXPECT_EQ(mesh.vertices[1].x, 6.0f);
    releaseMesh(mesh);
}

TEST(DecodePackedMesh, LeavesEdgesAloneAndReplacesItsOwnArrays) {
    Mesh mesh{};
    MeshEdge* edges = static_cast<MeshEdge*>(std::malloc(sizeof(MeshEdge)));
    mesh.edges = edges;
    mesh.edgeCount = 7;
    mesh.valence = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    std::vector<uint8_t> bytes = packBytes({1, 1, 1}, {-1, -1, -1}, {{0, 0, 0}, {9, 0, 0}, {0, 9, 0}});
    decodePackedMesh(bytes.data(), static_cast<int32_t>(bytes.size()), mesh);
    decodePackedMesh(bytes.data(), static_cast<int32_t>(bytes.size()), mesh); // again: no leak, same result
    EXPECT_EQ(mesh.edges, edges);
    EXPECT_EQ(mesh.edgeCount, 7);
    EXPECT_EQ(mesh.valence, nullptr);
    EXPECT_EQ(mesh.vertexCount, 3);
    EXPECT_EQ(mesh.faceCount, 1);
    releaseMesh(mesh);
}

TEST(DecodePackedMesh, TooShortDataGivesAnEmptyMesh) {
    std::vector<uint8_t> two = packBytes({1, 1, 1}, {-1, -1, -1}, {{0, 0, 0}, {9, 0, 0}});
    const struct {
        const uint8_t* data;
        int32_t length;
    } cases[] = {{nullptr, 100}, {two.data(), 0}, {two.data(), 23}, {two.data(), static_cast<int32_t>(two.size())},
                 {two.data(), -5}};
    for (const auto& test : cases) {
        Mesh mesh{};
        decodePackedMesh(test.data, test.length, mesh);
        EXPECT_EQ(mesh.vertexCount, 0);
        EXPECT_EQ(mesh.faceCount, 0);
        releaseMesh(mesh);
    }
}

} // namespace

namespace {

// Arbitrary bytes make open, folded and non-manifold meshes. Decoding them and
// running every pass must stay inside the arrays (the sanitizer build checks)
// and leave consistent records.
TEST(DecodePackedMesh, ArbitraryBytesDecodeAndRefineSafely) {
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 120; ++round) {
        int points = 3 + next() % 60;
        std::vector<Code3> codes;
        for (int i = 0; i < points; ++i) // few distinct codes: many merges and repeats
            codes.push_back({static_cast<uint8_t>(next() % 6 * 40), static_cast<uint8_t>(next() % 6 * 40),
                             static_cast<uint8_t>(next() % 3 * 100)});
        std::vector<uint8_t> bytes = packBytes({5, 5, 5}, {-5, -5, -5}, codes);
        bytes.resize(bytes.size() + next() % 3);
        Mesh mesh{};
        decodePackedMesh(bytes.data(), static_cast<int32_t>(bytes.size()), mesh);
        ASSERT_LE(mesh.faceCount, points - 2);
        for (const char* step = "A1A0AN1AN"; *step; ++step) {
            if (*step == 'A')
                buildMeshAdjacency(mesh);
            else if (*step == 'N')
                computeVertexNormals(mesh);
            else
                subdivideMesh(mesh, *step == '1');
        }
        for (int32_t f = 0; f < mesh.faceCount; ++f) {
            const MeshFace& g = mesh.faces[f];
            for (int32_t v : {g.vert0, g.vert1, g.vert2})
                ASSERT_TRUE(v >= 0 && v < mesh.vertexCount);
            for (int32_t e : {g.edge01, g.edge12, g.edge20})
                ASSERT_TRUE(e >= 0 && e < mesh.edgeCount);
        }
        for (int32_t v = 0; v < mesh.vertexCount; ++v)
            ASSERT_TRUE(std::isfinite(mesh.vertices[v].x) && std::isfinite(mesh.normals[v].z));
        releaseMesh(mesh);
    }
}

} // namespace
