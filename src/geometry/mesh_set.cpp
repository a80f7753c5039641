// The start-up mesh set: recipes, random dents and texture displacement.
#include "geometry/mesh_set.h"

#include "core/state.h"

#include <cstdlib>

namespace {
Mesh startupMeshes[startupMeshCount];
} // namespace

Mesh& startupMesh(int number) { return startupMeshes[number - 1]; }

// 43 progress steps in all: 10 + 6 + 2 + 4 + 6 + 6 + 9.
const MeshRecipe meshRecipes[startupMeshCount] = {
    {'A', "DA0ANRA0A1AN", 2562, 5120, 7680},    // mesh 1: the dented sphere
    {'B', "DA0A0AN", 6418, 12800, 19200},       // mesh 2: the assembly, refined flat
    {'B', "DAN", 418, 800, 1200},               // mesh 3: its control points
    {'C', "DA1AN", 6997, 14000, 21000},         // mesh 4: the structure
    {'D', "DA1A1AN", 4210, 8416, 12624},        // mesh 5: the ship
    {'E', "DA1A1AN", 8994, 17984, 26976},       // mesh 6: the head
    {'A', "DA1ANT1A1AN", 2562, 5120, 7680},     // mesh 7: the textured blob; the
                                                // adjacency before N still holds at
                                                // the second 1, N and T keep topology
};

const MeshPasses showMeshPasses = {buildMeshAdjacency, subdivideMesh, computeVertexNormals};

void bumpMeshRandomly(Mesh& mesh) {
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        float r = static_cast<float>(randomBelow(50));
        mesh.vertices[i] = vecAdd(mesh.vertices[i], vecScale(mesh.normals[i], r));
    }
}

namespace {
int32_t texelIndex(float coordinate) {
    // Single-precision product, nearest with ties to even; a unit normal gives
    // 0 ... 510, anything else is held inside the texture.
    float scaled = (coordinate + 1.0f) * 255.0f;
    if (!(scaled >= 0.0f))
        return 0;
    if (scaled > static_cast<float>(displacementTextureSize - 1))
        return displacementTextureSize - 1;
    return nearestInt(scaled);
}
} // namespace

void displaceMeshByTexture(Mesh& mesh, const uint8_t* pixels) {
    if (!pixels)
        return;
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        Vec3 n = mesh.normals[i];
        int32_t row = texelIndex(n.x), column = texelIndex(n.z);
        const uint8_t* texel = pixels + (static_cast<size_t>(row) * displacementTextureSize + column) * 4;
        int32_t sum = texel[0] + texel[1] + texel[2]; // 0 ... 765
        mesh.vertices[i] = vecAdd(mesh.vertices[i], vecScale(n, static_cast<float>(sum) / 10.0f));
    }
}

void runMeshRecipe(int number, Mesh& mesh, const uint8_t* texturePixels, const MeshPasses& passes) {
    releaseMesh(mesh);
    const MeshRecipe& recipe = meshRecipes[number - 1];
    for (const char* step = recipe.steps; *step; ++step) {
        switch (*step) {
        case 'D': {
            PackedMesh packed = packedMesh(recipe.source);
            decodePackedMesh(packed.data, packed.length, mesh);
            break;
        }
        case 'A': passes.adjacency(mesh); break;
        case '0': passes.subdivide(mesh, 0); break;
        case '1': passes.subdivide(mesh, 1); break;
        case 'N': passes.normals(mesh); break;
        case 'R': bumpMeshRandomly(mesh); break;
        case 'T': displaceMeshByTexture(mesh, texturePixels); break;
        }
    }
}

void buildMeshes1To4() {
    for (int number = 1; number <= 4; ++number)
        runMeshRecipe(number, startupMesh(number), nullptr, showMeshPasses);
}

void buildMesh5() { runMeshRecipe(5, startupMesh(5), nullptr, showMeshPasses); }

void buildMesh6() { runMeshRecipe(6, startupMesh(6), nullptr, showMeshPasses); }

void buildMesh7(const uint8_t* plasmaPixels) { runMeshRecipe(7, startupMesh(7), plasmaPixels, showMeshPasses); }
