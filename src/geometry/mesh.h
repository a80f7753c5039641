// The shared vector and mesh records of the show, the packed mesh decoder and
// the three mesh passes (adjacency, subdivision, normals).
//
// Sections: Vec3 and its operations; Mesh, MeshFace, MeshEdge; packed meshes;
// mesh passes.
//
// src/geometry stands on text, core and platform, beside textures and music,
// which it does not include; scenes and the show stand on it.
#pragma once
#include <cstdint>

// ---- Vec3 -------------------------------------------------------------------

// Three 32-bit floats, 12 bytes, packed without gaps in arrays. Every operation
// rounds its result to float per component; the sums inside are in double.
struct Vec3 {
    float x, y, z;
};
static_assert(sizeof(Vec3) == 12);

// The rounding of a double result to float, kept. GCC 12 drops it where it
// vectorises two lanes of an operation and the next operation widens the
// result again: it folds (double)(float)d into d for vector types, so the
// passes summed an accumulator in double in some builds and in float in
// others, and the meshes depended on -O2 against -O3. The empty asm makes the
// float a value the optimiser must produce; the arithmetic is unchanged. The
// register form is for x86 whose float maths runs in SSE registers (x86-64,
// and 32-bit x86 built with -mfpmath=sse); a compiler for another machine may
// define __SSE__ too (WebAssembly's with -msse2) and has no "x" register, so
// every other target keeps the value in memory.
inline float roundToFloat(double value) {
    float rounded = static_cast<float>(value);
#if defined(__GNUC__) && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE_MATH__)))
    __asm__("" : "+x"(rounded));
#elif defined(__GNUC__)
    __asm__("" : "+m"(rounded));
#endif
    return rounded;
}

inline Vec3 vecAdd(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 vecSub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 vecScale(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// wa * a + wb * b. The passes accumulate a term w * p into d as
// d = vecBlend(d, p, 1, w).
inline Vec3 vecBlend(Vec3 a, Vec3 b, float wa, float wb) {
    return {roundToFloat(static_cast<double>(wa) * a.x + static_cast<double>(wb) * b.x),
            roundToFloat(static_cast<double>(wa) * a.y + static_cast<double>(wb) * b.y),
            roundToFloat(static_cast<double>(wa) * a.z + static_cast<double>(wb) * b.z)};
}

inline float vecDot(Vec3 a, Vec3 b) {
    return roundToFloat(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                        static_cast<double>(a.z) * b.z);
}

inline Vec3 vecCross(Vec3 a, Vec3 b) {
    return {roundToFloat(static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y),
            roundToFloat(static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z),
            roundToFloat(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x)};
}

float vecLength(Vec3 v);
// v * (1 / length) when the length is above 1e-5, else (0, 0, 0).
Vec3 vecNormalize(Vec3 v);
// vecNormalize(v) for a caller that already holds length = vecLength(v).
Vec3 vecNormalizeByLength(Vec3 v, float length);

// ---- Mesh ---------------------------------------------------------------------

// Corner order is the winding. The edge slots name the edges vert0-vert1,
// vert1-vert2 and vert2-vert0; -1 until the adjacency pass fills them.
struct MeshFace {
    int32_t vert0, vert1, vert2;
    int32_t edge01, edge12, edge20;
};
static_assert(sizeof(MeshFace) == 24);

// endA -> endB is the direction of the edge in faceAB, the face that made it;
// faceBA runs it the other way (-1 while there is none). midVertex is the
// vertex subdivision puts on the edge (-1 before).
struct MeshEdge {
    int32_t endA, endB;
    int32_t midVertex;
    int32_t faceAB, faceBA;
};
static_assert(sizeof(MeshEdge) == 20);

// The indexed triangle mesh. A zeroed record is an empty mesh; the arrays are
// owned by the record (malloc'd) and a pass that replaces one frees the old
// one. Capacities may exceed the counts.
struct Mesh {
    Vec3* vertices;
    Vec3* normals;   // one per vertex, meaningful after computeVertexNormals
    int32_t* valence; // edges touching each vertex; null until adjacency
    MeshFace* faces;
    int32_t vertexCount;
    int32_t faceCount;
    MeshEdge* edges; // null until adjacency
    int32_t edgeCount;
};

// Frees every array and zeroes the record (tools and tests; the show keeps
// its meshes for the whole run).
void releaseMesh(Mesh& mesh);

// ---- Packed meshes --------------------------------------------------------------

// Layout, little-endian: six floats maxX maxY maxZ minX minY minZ, then n x
// codes, n y codes, n z codes with n = (length - 24) / 3 (one or two bytes past
// 24 + 3n are ignored). Code c of axis k is min + (max - min) * c / 255, moved
// so that the box centre is the origin. The n points are one triangle strip;
// equal points become one vertex (numbered by first appearance) and strip
// triangles with two equal corners are dropped.
//
// Fills vertices, normals (zeroed), faces, vertexCount and faceCount, frees
// what they held and leaves valence absent; edges and edgeCount stay as they
// are. Fewer than three points (or no data) give an empty mesh.
void decodePackedMesh(const uint8_t* data, int32_t length, Mesh& mesh);

// The five packed meshes compiled into the program, 'A' ... 'E'.
struct PackedMesh {
    const uint8_t* data;
    int32_t length;
};
PackedMesh packedMesh(char name);

// ---- Mesh passes ------------------------------------------------------------------

// Each pass first advances the progress display by one step.

// One MeshEdge per undirected edge, numbered in order of creation, the faces'
// edge slots and the valences. Frees the earlier edge list. The results are
// those of the plain scan over all edges found so far, found through a hash
// of vertex pairs.
void buildMeshAdjacency(Mesh& mesh);

// Splits every face into four: (c0, m01, m20), (m01, c1, m12), (m20, m12, c2),
// (m01, m12, m20). New vertex V + j sits on edge j, at the midpoint (smooth 0)
// or by the butterfly stencil (smooth non-zero). Needs a current adjacency;
// afterwards edges, valence and the new faces' slots describe the old
// topology until the next adjacency pass. Where the butterfly would step over
// an open edge, that edge's vertex falls back to the midpoint.
void subdivideMesh(Mesh& mesh, uint8_t smooth);

// Angle-weighted sum of face normals per vertex, normalised; (0, 0, 0) where no
// corner contributes. With faces wound counter-clockwise seen from outside the
// normals point inward (the weight is minus the corner angle).
void computeVertexNormals(Mesh& mesh);

// The butterfly weight of neighbour k around a vertex of valence m (m >= 3):
// (0.25 + cos(2 pi k / m) + 0.5 cos(4 pi k / m)) * 0.5 / m in single precision.
float butterflyFanWeight(int32_t k, int32_t m);
