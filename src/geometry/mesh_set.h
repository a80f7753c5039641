// The seven start-up meshes: each decoded from one of the five packed meshes
// and refined by a fixed recipe of the mesh passes, the random dents of mesh 1
// and the texture displacement of mesh 7.
#pragma once
#include "geometry/mesh.h"

#include <cstdint>

// Mesh n of the start-up, 1 ... 7. Static storage, zeroed at start, built
// once and kept for the whole run.
constexpr int startupMeshCount = 7;
Mesh& startupMesh(int number);

// One recipe per mesh. Steps, one letter each: D decode, A adjacency,
// 0 midpoint subdivision, 1 butterfly subdivision, N normals, R random dents,
// T texture displacement. A, 0, 1 and N each make one progress step.
struct MeshRecipe {
    char source;       // packed mesh 'A' ... 'E'
    const char* steps;
    int32_t vertices, faces, edges; // at the end
};
extern const MeshRecipe meshRecipes[startupMeshCount];

// The passes a recipe runs: the show's own, or any with the same results
// (tests and the benchmark plug in the plain scans).
struct MeshPasses {
    void (*adjacency)(Mesh&);
    void (*subdivide)(Mesh&, uint8_t);
    void (*normals)(Mesh&);
};
extern const MeshPasses showMeshPasses;

// The RGBA pixels of a 512 x 512 texture, rows of 2048 bytes, red first.
constexpr int displacementTextureSize = 512;

// Random dents: every vertex in order moves by randomBelow(50) along its
// normal (one draw per vertex).
void bumpMeshRandomly(Mesh& mesh);

// Every vertex in order moves along its normal n by (r + g + b) / 10 of the
// texel at row round((n.x + 1) * 255), column round((n.z + 1) * 255), ties to
// even. Rows and columns are kept inside the texture, so a normal longer than
// one cannot read past it. pixels: 512 x 512 RGBA, as a texture store entry
// keeps its copy.
void displaceMeshByTexture(Mesh& mesh, const uint8_t* pixels);

// Runs recipe n (1 ... 7) into mesh from scratch (the old arrays are freed).
// texturePixels feeds T and may be null for recipes without it.
void runMeshRecipe(int number, Mesh& mesh, const uint8_t* texturePixels, const MeshPasses& passes);

// The start-up calls, in program order: meshes 1 to 4 right after the splash,
// mesh 5 after the camera paths, mesh 6 before the first texture, and mesh 7
// at the end of the layer lists with the pixels of texture store entry 0
// ("plasma").
void buildMeshes1To4();
void buildMesh5();
void buildMesh6();
void buildMesh7(const uint8_t* plasmaPixels);
