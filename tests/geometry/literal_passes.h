// The mesh passes written the plain way, scan by scan, as the reference that
// the show's fast passes must match bit for bit (tests and bench/geometry).
// Quadratic: the adjacency scans every edge found so far for every face edge,
// the normal pass scans every face for every vertex.
#pragma once
#include "bitmap_font/progress_display.h"
#include "geometry/mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace literal {

// Gives each unordered pair of corners one edge record, in the direction of the first face that
// uses it, numbered by first use; subdivideMesh numbers its new vertices by that order. Faces (0,
// 1, 2) and (2, 1, 3) give edges 0-1, 1-2, 2-0, 1-3 and 3-2, and edge 1 has face 0 as faceAB and
// face 1 as faceBA.
inline void buildMeshAdjacency(Mesh& mesh) {
    showProgress();
    std::free(mesh.edges);
    mesh.edges = nullptr;
    mesh.edgeCount = 0;
    // No face adds more than three records; the extra one keeps the size above zero for an empty
    // mesh.
    MeshEdge* scratch = static_cast<MeshEdge*>(std::malloc((3 * static_cast<size_t>(mesh.faceCount) + 1) * sizeof(MeshEdge)));
    int32_t i = 0;
    for (int32_t j = 0; j < mesh.faceCount; ++j) {
        MeshFace& face = mesh.faces[j];
        int32_t ends[3][2] = {{face.vert0, face.vert1}, {face.vert1, face.vert2}, {face.vert2, face.vert0}};
        int32_t* slots[3] = {&face.edge01, &face.edge12, &face.edge20};
        for (int s = 0; s < 3; ++s) {
            int32_t p = ends[s][0], q = ends[s][1];
            bool matched = false;
            for (int32_t k = 0; k < i; ++k) {
                // At most one record fits a pair, so scanning on after a match is harmless. A
                // third face walking the edge the same way replaces faceAB, though the earlier
                // face keeps its slot.
                if (scratch[k].endA == p && scratch[k].endB == q) {
                    *slots[s] = k;
                    scratch[k].faceAB = j;
                    matched = true;
                }
                if (scratch[k].endA == q && scratch[k].endB == p) {
                    *slots[s] = k;
                    scratch[k].faceBA = j;
                    matched = true;
                }
            }
            if (!matched) {
                // The far side stays -1, an open edge, until a face walks the pair from q to p.
                scratch[i] = {p, q, -1, j, -1};
                *slots[s] = i;
                ++i;
            }
        }
    }
    mesh.edges = static_cast<MeshEdge*>(std::malloc((static_cast<size_t>(i) + 1) * sizeof(MeshEdge)));
    std::memcpy(mesh.edges, scratch, static_cast<size_t>(i) * sizeof(MeshEdge));
    mesh.edgeCount = i;
    std::free(scratch);
    std::free(mesh.valence);
    mesh.valence = static_cast<int32_t*>(std::malloc((static_cast<size_t>(mesh.vertexCount) + 1) * sizeof(int32_t)));
    for (int32_t v = 0; v < mesh.vertexCount; ++v) {
        int32_t n = 0;
        for (int32_t k = 0; k < i; ++k)
            if (mesh.edges[k].endA == v || mesh.edges[k].endB == v)
                ++n;
        mesh.valence[v] = n;
    }
}

// Faces and edges named -1 (an open edge) make the edge fall back to its
// midpoint, as the show's pass does.
inline int32_t oppositeOf(const Mesh& mesh, int32_t g, int32_t t) {
    if (g < 0)
        return -1;
    // The corner off edge t is the one its slot does not touch: edge12 joins vert1 and vert2, so
    // vert0 is opposite.
    const MeshFace& f = mesh.faces[g];
    if (f.edge01 == t)
        return f.vert2;
    if (f.edge12 == t)
        return f.vert0;
    if (f.edge20 == t)
        return f.vert1;
    return -1;
}

// Adds the weighted neighbours of c to p, starting at s across edge j and turning face by face. On
// false, p is already partly summed and the caller must discard it.
inline bool fanSum(const Mesh& mesh, const Vec3* old, int32_t j, int32_t c, int32_t s, Vec3& p) {
    const float pi = 3.1415927f;
    int32_t m = mesh.valence[c];
    int32_t u = s, g = mesh.edges[j].faceAB, t = j;
    for (int32_t k = 0; k < m; ++k) {
        float a1 = static_cast<float>(2.0 * pi * k / m), a2 = static_cast<float>(4.0 * pi * k / m);
        // For m = 4 the weights are 0.21875, then -0.03125 three times. They sum to 0.125 for any
        // m from 3 up. Angles are rounded to float before the cosine, which a bit-for-bit match
        // depends on.
        float w = static_cast<float>((0.25 + std::cos(static_cast<double>(a1)) + 0.5 * std::cos(static_cast<double>(a2))) *
                                     0.5 / m);
        if (u < 0)
            return false;
        p = vecBlend(p, old[u], 1.0f, w);
        // The last neighbour needs no step onward, so a missing face beyond it does not fail the
        // fan.
        if (k == m - 1)
            break;
        u = oppositeOf(mesh, g, t);
        if (u < 0)
            return false;
        const MeshFace& f = mesh.faces[g];
        int32_t next = -1;
        if ((f.vert0 == c && f.vert1 == u) || (f.vert0 == u && f.vert1 == c))
            next = f.edge01;
        else if ((f.vert1 == c && f.vert2 == u) || (f.vert1 == u && f.vert2 == c))
            next = f.edge12;
        else if ((f.vert2 == c && f.vert0 == u) || (f.vert2 == u && f.vert0 == c))
            next = f.edge20;
        if (next < 0)
            return false;
        t = next;
        // Crosses to the face on the other side of the spoke from c to u; -1 here fails at the
        // next oppositeOf.
        g = mesh.edges[t].faceAB == g ? mesh.edges[t].faceBA : mesh.edges[t].faceAB;
    }
    return true;
}

// Splits each face in four and adds one vertex per edge; old vertices keep their places and
// indices. Needs current adjacency, and leaves the edge slots at -1, so buildMeshAdjacency must
// run before the next split. With 42 vertices, 120 edges and 80 faces the result has 162 vertices
// and 320 faces.
inline void subdivideMesh(Mesh& mesh, uint8_t smooth) {
    showProgress();
    int32_t V = mesh.vertexCount, E = mesh.edgeCount, F = mesh.faceCount;
    Vec3* vertices = static_cast<Vec3*>(std::calloc(static_cast<size_t>(V + E) + 1, sizeof(Vec3)));
    Vec3* normals = static_cast<Vec3*>(std::calloc(static_cast<size_t>(V + E) + 1, sizeof(Vec3)));
    for (int32_t v = 0; v < V; ++v) {
        vertices[v] = mesh.vertices[v];
        normals[v] = mesh.normals[v];
    }
    // New points are computed from the old positions only, so the old array is freed after the
    // edge loop.
    const Vec3* old = mesh.vertices;
    for (int32_t j = 0; j < E; ++j) {
        const MeshEdge& e = mesh.edges[j];
        int32_t a = e.endA, b = e.endB;
        Vec3 mid = vecBlend(old[a], old[b], 0.5f, 0.5f);
        Vec3 p = mid;
        if (smooth && mesh.valence[a] == 6 && mesh.valence[b] == 6) {
            bool ok = true;
            p = vecBlend(old[a], old[b], 0.625f, 0.625f);
            for (int32_t g : {e.faceAB, e.faceBA}) {
                int32_t o = oppositeOf(mesh, g, j);
                if (o < 0) {
                    ok = false;
                    break;
                }
                p = vecBlend(p, old[o], 1.0f, 0.25f);
                const MeshFace& f = mesh.faces[g];
                // The three edges include j itself, so the ends and opposite corners are
                // subtracted again. Each end nets 0.625 - 2 * 0.0625 = 0.5, each opposite corner
                // 0.25 - 2 * 0.0625 = 0.125, and the four outer corners -0.0625 each: 1 in total.
                for (int32_t t : {f.edge01, f.edge12, f.edge20}) {
                    int32_t w1 = oppositeOf(mesh, mesh.edges[t].faceAB, t);
                    if (w1 < 0) {
                        ok = false;
                        break;
                    }
                    p = vecBlend(p, old[w1], 1.0f, -0.0625f);
                    int32_t w2 = oppositeOf(mesh, mesh.edges[t].faceBA, t);
                    if (w2 < 0) {
                        ok = false;
                        break;
                    }
                    p = vecBlend(p, old[w2], 1.0f, -0.0625f);
                }
                if (!ok)
                    break;
            }
            if (!ok)
                p = mid;
        } else if (smooth) {
            // Two ends at 0.375 and two fans at 0.125 also total 1.
            p = vecBlend(old[a], old[b], 0.375f, 0.375f);
            if (!fanSum(mesh, old, j, a, b, p) || !fanSum(mesh, old, j, b, a, p))
                p = mid;
        }
        vertices[V + j] = p;
        mesh.edges[j].midVertex = V + j;
    }
    std::free(mesh.vertices);
    std::free(mesh.normals);
    mesh.vertices = vertices;
    mesh.normals = normals;
    mesh.vertexCount = V + E;
    MeshFace* faces = static_cast<MeshFace*>(std::malloc((4 * static_cast<size_t>(F) + 1) * sizeof(MeshFace)));
    for (int32_t i = 0; i < F; ++i) {
        MeshFace o = mesh.faces[i];
        // Neighbouring faces read the same midVertex, so the split leaves no gap between them.
        int32_t m01 = mesh.edges[o.edge01].midVertex, m12 = mesh.edges[o.edge12].midVertex,
                m20 = mesh.edges[o.edge20].midVertex;
        faces[4 * i + 0] = {o.vert0, m01, m20, -1, -1, -1};
        faces[4 * i + 1] = {m01, o.vert1, m12, -1, -1, -1};
        faces[4 * i + 2] = {m20, m12, o.vert2, -1, -1, -1};
        faces[4 * i + 3] = {m01, m12, m20, -1, -1, -1};
    }
    std::free(mesh.faces);
    mesh.faces = faces;
    mesh.faceCount = 4 * F;
}

// Sums the unit face normals at each vertex, weighted by the corner's angle. Faces are added in
// index order, since float sums depend on it.
inline void computeVertexNormals(Mesh& mesh) {
    showProgress();
    const double halfPi = 1.5707963267948966;
    for (int32_t v = 0; v < mesh.vertexCount; ++v) {
        Vec3 n{0.0f, 0.0f, 0.0f};
        for (int32_t f = 0; f < mesh.faceCount; ++f) {
            const int32_t c[3] = {mesh.faces[f].vert0, mesh.faces[f].vert1, mesh.faces[f].vert2};
            for (int k = 0; k < 3; ++k) {
                if (c[k] != v)
                    continue;
                Vec3 a = vecSub(mesh.vertices[c[(k + 1) % 3]], mesh.vertices[v]);
                Vec3 b = vecSub(mesh.vertices[c[(k + 2) % 3]], mesh.vertices[v]);
                // Written as a negated test so that a NaN length is skipped too.
                if (!(vecLength(a) > 1e-5f && vecLength(b) > 1e-5f))
                    continue;
                a = vecNormalize(a);
                b = vecNormalize(b);
                float d = vecDot(a, b);
                // Nearly parallel sides have a cross product too small to give a direction.
                if (!(-0.99999 < d && d < 0.99999))
                    continue;
                Vec3 cn = vecNormalize(vecCross(a, b));
                // asin(d) - pi/2 is minus the corner angle: d = 0.5 gives -1.0472, or 60 degrees.
                // The minus sign makes normals point inward on a mesh wound outward.
                n = vecBlend(n, cn, 1.0f, static_cast<float>(std::asin(static_cast<double>(d)) - halfPi));
            }
        }
        mesh.normals[v] = vecNormalize(n);
    }
}

} // namespace literal
