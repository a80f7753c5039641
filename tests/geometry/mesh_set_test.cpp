// The start-up mesh set: recipe counts, progress steps, random draws, the two
// displacements, and the fast passes against the plain scans on every recipe.
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "fixtures.h"
#include "geometry/mesh_set.h"
#include "literal_passes.h"

#include <gtest/gtest.h>

namespace {

const MeshPasses plainPasses = {literal::buildMeshAdjacency, literal::subdivideMesh, literal::computeVertexNormals};

std::vector<uint8_t> texture(uint8_t fill) { return std::vector<uint8_t>(512 * 512 * 4, fill); }

TEST(StartupMeshes, EveryRecipeEndsWithItsCountsAndSteps) {
    const int32_t steps[startupMeshCount] = {10, 6, 2, 4, 6, 6, 9};
    std::vector<uint8_t> grey = texture(100);
    int32_t before = progressSteps();
    for (int n = 1; n <= startupMeshCount; ++n) {
        SCOPED_TRACE("mesh " + std::to_string(n));
        int32_t at = progressSteps();
        Mesh mesh{};
        runMeshRecipe(n, mesh, grey.data(), showMeshPasses);
        const MeshRecipe& r = meshRecipes[n - 1];
        EXPECT_EQ(mesh.vertexCount, r.vertices);
        EXPECT_EQ(mesh.faceCount, r.faces);
        EXPECT_EQ(mesh.edgeCount, r.edges);
        EXPECT_EQ(progressSteps() - at, steps[n - 1]);
        // Finished meshes carry unit normals pointing into the surface.
        int32_t notUnit = 0;
        for (int32_t v = 0; v < mesh.vertexCount; ++v)
            notUnit += std::fabs(vecLength(mesh.normals[v]) - 1.0f) > 1e-4f;
        EXPECT_EQ(notUnit, 0);
        releaseMesh(mesh);
    }
    EXPECT_EQ(progressSteps() - before, 43);
}

TEST(StartupMeshes, TheStartupCallsBuildAllSevenInOrder) {
    seedRandom(54);
    int32_t before = progressSteps();
    std::vector<uint8_t> plasma = texture(40);
    buildMeshes1To4();
    EXPECT_EQ(randomDraws(), 162u); // mesh 1's dents are the first draws
    buildMesh5();
    buildMesh6();
    buildMesh7(plasma.data());
    EXPECT_EQ(progressSteps() - before, 43);
    EXPECT_EQ(randomDraws(), 162u);
    for (int n = 1; n <= startupMeshCount; ++n)
        EXPECT_EQ(startupMesh(n).vertexCount, meshRecipes[n - 1].vertices) << n;
    // Meshes 2 and 3 share their packed mesh, not their arrays.
    EXPECT_NE(startupMesh(2).vertices, startupMesh(3).vertices);
}

TEST(StartupMeshes, FastPassesEqualThePlainScansOnEveryRecipe) {
    std::vector<uint8_t> plasma(512 * 512 * 4);
    for (size_t i = 0; i < plasma.size(); ++i)
        plasma[i] = static_cast<uint8_t>(i * 7919 >> 5);
    for (int n = 1; n <= startupMeshCount; ++n) {
        Mesh fast{}, plain{};
        seedRandom(54);
        runMeshRecipe(n, fast, plasma.data(), showMeshPasses);
        seedRandom(54);
        runMeshRecipe(n, plain, plasma.data(), plainPasses);
        EXPECT_TRUE(sameMesh(fast, plain)) << "mesh " << n;
        releaseMesh(fast);
        releaseMesh(plain);
    }
}

TEST(RandomDents, EachVertexMovesAlongItsOwnNormalByItsDraw) {
    Mesh m = makeMesh({{0, 0, 0}, {1, 2, 3}, {-4, 5, 6}, {7, 8, -9}, {1, 1, 1}, {2, 2, 2}}, {{0, 1, 2}});
    const Vec3 normals[] = {{0, 0, -1}, {0.6f, 0, 0.8f}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, {0.48f, 0.6f, 0.64f}};
    std::memcpy(m.normals, normals, sizeof normals);
    Mesh before = copyMesh(m);
    seedRandom(54);
    bumpMeshRandomly(m);
    EXPECT_EQ(randomDraws(), 6u);
    seedRandom(54);
    for (int v = 0; v < 6; ++v) {
        float r = static_cast<float>(randomBelow(50));
        Vec3 want = vecAdd(before.vertices[v], vecScale(normals[v], r));
        EXPECT_EQ(std::memcmp(&m.vertices[v], &want, sizeof(Vec3)), 0) << v;
        // Only along the normal: the move is parallel to it.
        Vec3 move = vecSub(m.vertices[v], before.vertices[v]);
        EXPECT_LT(vecLength(vecCross(move, normals[v])), 1e-4f) << v;
    }
    releaseMesh(before);
    releaseMesh(m);
}

TEST(TextureDisplacement, ReadsTheTexelTheNormalPointsAt) {
    struct Case {
        Vec3 normal;
        int32_t row, column; // the texel that must be read
    };
    const Case cases[] = {
        {{0, 0, 0}, 255, 255},          // a zero normal samples the middle
        {{1, 0, 0}, 510, 255},          // row from x
        {{-1, 0, 0}, 0, 255},
        {{0, 0, 1}, 255, 510},          // column from z
        {{0, 1, 0}, 255, 255},          // y is not read
        {{-0.5f, 0, 0.5f}, 128, 382},   // 127.5 and 382.5: ties to even
        {{3, 0, -3}, 511, 0},           // too long: held inside the texture
    };
    for (const Case& test : cases) {
        std::vector<uint8_t> pixels = texture(0);
        uint8_t* texel = &pixels[(static_cast<size_t>(test.row) * 512 + test.column) * 4];
        texel[0] = 255, texel[1] = 255, texel[2] = 255, texel[3] = 0; // alpha is not read
        Mesh m = makeMesh({{1, 2, 3}}, {});
        m.normals[0] = test.normal;
        displaceMeshByTexture(m, pixels.data());
        Vec3 want = vecAdd(Vec3{1, 2, 3}, vecScale(test.normal, 76.5f)); // white moves 76.5
        EXPECT_EQ(std::memcmp(&m.vertices[0], &want, sizeof(Vec3)), 0)
            << test.row << ", " << test.column << " got " << m.vertices[0].x << " " << m.vertices[0].z;
        releaseMesh(m);
    }
}

TEST(TextureDisplacement, BlackLeavesMesh7AsTheRecipeWithoutIt) {
    std::vector<uint8_t> black = texture(0), white = texture(255);
    Mesh dark{}, bright{}, none{};
    runMeshRecipe(7, dark, black.data(), showMeshPasses);
    runMeshRecipe(7, bright, white.data(), showMeshPasses);
    // D A 1 A N, then 1 A 1 A N with no displacement between.
    PackedMesh a = packedMesh('A');
    decodePackedMesh(a.data, a.length, none);
    for (const char* s = "A1AN1A1AN"; *s; ++s) {
        if (*s == 'A')
            buildMeshAdjacency(none);
        else if (*s == '1')
            subdivideMesh(none, 1);
        else
            computeVertexNormals(none);
    }
    EXPECT_TRUE(sameMesh(dark, none));
    EXPECT_FALSE(sameMesh(bright, none));
    // Inward normals: white pulls the sphere in by about 76.5.
    EXPECT_LT(vecLength(bright.vertices[0]), vecLength(none.vertices[0]) - 60.0f);
    releaseMesh(dark);
    releaseMesh(bright);
    releaseMesh(none);
}

} // namespace
