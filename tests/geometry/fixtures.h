// Small meshes and packed bytes made in code for the geometry tests.
#pragma once
#include "geometry/mesh.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

// A mesh record owning malloc'd copies of these vertices and faces (edge
// slots -1, normals zero), as the decoder leaves one.
inline Mesh makeMesh(const std::vector<Vec3>& vertices, const std::vector<std::array<int32_t, 3>>& faces) {
    Mesh mesh{};
    mesh.vertexCount = static_cast<int32_t>(vertices.size());
    mesh.faceCount = static_cast<int32_t>(faces.size());
    mesh.vertices = static_cast<Vec3*>(std::calloc(vertices.size() + 1, sizeof(Vec3)));
    mesh.normals = static_cast<Vec3*>(std::calloc(vertices.size() + 1, sizeof(Vec3)));
    mesh.faces = static_cast<MeshFace*>(std::calloc(faces.size() + 1, sizeof(MeshFace)));
    if (!vertices.empty())
        std::memcpy(mesh.vertices, vertices.data(), vertices.size() * sizeof(Vec3));
    for (size_t i = 0; i < faces.size(); ++i)
        mesh.faces[i] = {faces[i][0], faces[i][1], faces[i][2], -1, -1, -1};
    return mesh;
}

// The valence array has one entry per vertex only while the adjacency is
// current (faces carry edge slots); after a subdivision it still describes
// the old, smaller mesh.
inline bool valenceCurrent(const Mesh& m) {
    return m.valence && (m.faceCount == 0 || m.faces[0].edge01 >= 0);
}

inline Mesh copyMesh(const Mesh& m) {
    auto dup = [](const void* p, size_t bytes) -> void* {
        if (!p)
            return nullptr;
        void* q = std::malloc(bytes + 1);
        std::memcpy(q, p, bytes);
        return q;
    };
    Mesh c = m;
    c.vertices = static_cast<Vec3*>(dup(m.vertices, m.vertexCount * sizeof(Vec3)));
    c.normals = static_cast<Vec3*>(dup(m.normals, m.vertexCount * sizeof(Vec3)));
    c.valence = valenceCurrent(m) ? static_cast<int32_t*>(dup(m.valence, m.vertexCount * sizeof(int32_t))) : nullptr;
    c.faces = static_cast<MeshFace*>(dup(m.faces, m.faceCount * sizeof(MeshFace)));
    c.edges = static_cast<MeshEdge*>(dup(m.edges, m.edgeCount * sizeof(MeshEdge)));
    return c;
}

// Equal counts and equal bytes in every meaningful entry of every array.
inline bool sameMesh(const Mesh& a, const Mesh& b) {
    auto same = [](const void* p, const void* q, size_t bytes) {
        if (bytes == 0)
            return true;
        if (!p || !q)
            return p == q;
        return std::memcmp(p, q, bytes) == 0;
    };
    return a.vertexCount == b.vertexCount && a.faceCount == b.faceCount && a.edgeCount == b.edgeCount &&
           same(a.vertices, b.vertices, a.vertexCount * sizeof(Vec3)) &&
           same(a.normals, b.normals, a.vertexCount * sizeof(Vec3)) &&
           valenceCurrent(a) == valenceCurrent(b) &&
           same(a.valence, b.valence, valenceCurrent(a) ? a.vertexCount * sizeof(int32_t) : 0) &&
           same(a.faces, b.faces, a.faceCount * sizeof(MeshFace)) &&
           same(a.edges, b.edges, a.edgeCount * sizeof(MeshEdge));
}

struct Code3 {
    uint8_t x, y, z;
};

// Packed bytes: the box (max then min) and the three code planes.
inline std::vector<uint8_t> packBytes(std::array<float, 3> max, std::array<float, 3> min,
                                      const std::vector<Code3>& points) {
    std::vector<uint8_t> out(24);
    std::memcpy(out.data(), max.data(), 12);
    std::memcpy(out.data() + 12, min.data(), 12);
    for (const Code3& p : points)
        out.push_back(p.x);
    for (const Code3& p : points)
        out.push_back(p.y);
    for (const Code3& p : points)
        out.push_back(p.z);
    return out;
}
