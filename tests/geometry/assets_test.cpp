// The five packed meshes: their sizes, counts and boxes, closure and winding,
// the sphere A, the structure C's order, and that the maker in tools/ makes
// exactly the committed bytes.
#include "../../tools/mesh_maker.h"
#include "geometry/mesh.h"
#include "support/gl_test.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>

namespace {

struct AssetRow {
    char name;
    int32_t bytes, points, vertices, faces;
    float box[6]; // maxX maxY maxZ minX minY minZ
};

const AssetRow rows[] = {
    {'A', 378, 118, 42, 80, {123.6373f, 130.0f, 130.0f, -123.6374f, -130.0f, -130.0f}},
    {'B', 4683, 1553, 418, 800, {185.5748f, -91.0892f, 112.8056f, -184.1533f, -269.6388f, -45.5152f}},
    {'C', 16446, 5474, 1747, 3500, {287.3961f, 344.3156f, 331.8382f, -466.9303f, -432.3566f, 0.0f}},
    {'D', 3081, 1019, 265, 526, {3.6544f, 4.4024f, 1.0778f, -3.8242f, -0.875f, -0.5841f}},
    {'E', 5802, 1926, 564, 1124, {111.8527f, 168.9999f, 198.1849f, -112.217f, -170.8497f, -138.6777f}},
};

float floatAt(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

TEST(PackedMeshes, MatchTheirRowsAndAreClosedAndWound) {
    for (const AssetRow& row : rows) {
        SCOPED_TRACE(std::string("mesh ") + row.name);
        PackedMesh packed = packedMesh(row.name);
        ASSERT_NE(packed.data, nullptr);
        EXPECT_EQ(packed.length, row.bytes);
        EXPECT_EQ((packed.length - 24) / 3, row.points);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(floatAt(packed.data + 4 * k), row.box[k]) << "box float " << k;
        // The codes reach both ends of every axis, so the box is the extent.
        for (int k = 0; k < 3; ++k) {
            const uint8_t* plane = packed.data + 24 + k * row.points;
            EXPECT_EQ(*std::min_element(plane, plane + row.points), 0);
            EXPECT_EQ(*std::max_element(plane, plane + row.points), 255);
        }

        Mesh mesh{};
        decodePackedMesh(packed.data, packed.length, mesh);
        EXPECT_EQ(mesh.vertexCount, row.vertices);
        EXPECT_EQ(mesh.faceCount, row.faces);
        // Every directed edge once, and its reverse once.
        std::map<std::pair<int32_t, int32_t>, int> directed;
        std::set<std::array<int32_t, 3>> distinct;
        for (int32_t f = 0; f < mesh.faceCount; ++f) {
            const MeshFace& g = mesh.faces[f];
            ++directed[{g.vert0, g.vert1}];
            ++directed[{g.vert1, g.vert2}];
            ++directed[{g.vert2, g.vert0}];
            std::array<int32_t, 3> c = {g.vert0, g.vert1, g.vert2};
            std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
            distinct.insert(c);
        }
        EXPECT_EQ(distinct.size(), static_cast<size_t>(mesh.faceCount)) << "a face twice";
        int bad = 0;
        for (auto& [edge, count] : directed) {
            auto back = directed.find({edge.second, edge.first});
            bad += count != 1 || back == directed.end() || back->second != 1;
        }
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(directed.size(), static_cast<size_t>(3 * mesh.faceCount));
        // The strip's other triangles all collapse: n - 2 triangles, faceCount
        // of them real (checked by the count above), the rest with two equal
        // corners (the decoder drops only those).
        releaseMesh(mesh);
    }
}

TEST(PackedMeshes, AIsTheOnceSubdividedIcosahedronWoundOutward) {
    PackedMesh packed = packedMesh('A');
    Mesh mesh{};
    decodePackedMesh(packed.data, packed.length, mesh);
    buildMeshAdjacency(mesh);
    std::map<int32_t, int> valences;
    for (int32_t v = 0; v < mesh.vertexCount; ++v) {
        ++valences[mesh.valence[v]];
        EXPECT_NEAR(vecLength(mesh.vertices[v]), 130.0f, 1.2f) << v;
    }
    EXPECT_EQ(valences[5], 12);
    EXPECT_EQ(valences[6], 30);
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
        const MeshFace& g = mesh.faces[f];
        Vec3 p0 = mesh.vertices[g.vert0], p1 = mesh.vertices[g.vert1], p2 = mesh.vertices[g.vert2];
        Vec3 n = vecCross(vecSub(p1, p0), vecSub(p2, p0));
        EXPECT_GT(vecDot(n, vecAdd(vecAdd(p0, p1), p2)), 0.0f) << "face " << f;
    }
    // The normal pass's normals point to the centre.
    computeVertexNormals(mesh);
    for (int32_t v = 0; v < mesh.vertexCount; ++v)
        EXPECT_LT(vecDot(mesh.normals[v], vecNormalize(mesh.vertices[v])), -0.99f) << v;
    releaseMesh(mesh);
}

TEST(PackedMeshes, CGoesUpFromTheGround) {
    // The scene reveals faces in array order: each tenth of the faces sits no
    // lower on average than the tenth before (give or take one percent of the
    // height, among the many faces on the ground), the last tenth well above
    // the first, and the first face is within one strip band (30 units) of
    // the ground.
    PackedMesh packed = packedMesh('C');
    Mesh mesh{};
    decodePackedMesh(packed.data, packed.length, mesh);
    float ground = 1e9f;
    for (int32_t v = 0; v < mesh.vertexCount; ++v)
        ground = std::fmin(ground, mesh.vertices[v].z);
    auto height = [&](int32_t f) {
        const MeshFace& g = mesh.faces[f];
        return (mesh.vertices[g.vert0].z + mesh.vertices[g.vert1].z + mesh.vertices[g.vert2].z) / 3.0f;
    };
    double previous = -1e9, first = 0;
    int tenth = mesh.faceCount / 10;
    for (int part = 0; part < 10; ++part) {
        double sum = 0;
        for (int32_t f = part * tenth; f < (part + 1) * tenth; ++f)
            sum += height(f);
        EXPECT_GE(sum / tenth, previous - 3.3) << "tenth " << part;
        if (part == 0)
            first = sum / tenth;
        previous = sum / tenth;
    }
    EXPECT_GT(previous - first, 100.0);
    EXPECT_LT(height(0) - ground, 35.0f);
    releaseMesh(mesh);
}

TEST(PackedMeshes, TheMakerReproducesTheCommittedBytes) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zyn-meshes-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(meshmaker::writeAllMeshes(dir.string()));
    for (const AssetRow& row : rows) {
        std::string file = std::string(1, static_cast<char>(row.name - 'A' + 'a')) + ".bin";
        std::ifstream made(dir / file, std::ios::binary), committed(sourcePath("assets/meshes/" + file), std::ios::binary);
        std::vector<char> a((std::istreambuf_iterator<char>(made)), {}), b((std::istreambuf_iterator<char>(committed)), {});
        EXPECT_EQ(a.size(), static_cast<size_t>(row.bytes)) << file;
        EXPECT_TRUE(a == b) << file << " differs from the committed asset";
        PackedMesh compiled = packedMesh(row.name);
        EXPECT_TRUE(compiled.length == static_cast<int32_t>(a.size()) &&
                    std::memcmp(compiled.data, a.data(), a.size()) == 0)
            << file << " differs from the compiled-in asset";
    }
    std::filesystem::remove_all(dir);
}

} // namespace
