// The three mesh passes: adjacency, subdivision (midpoint and butterfly) and
// vertex normals. Each first advances the progress display.
//
// Sections: adjacency; subdivision; normals.
//
// The adjacency and normal passes give exactly what the plain quadratic scans
// give (the scan over all edges found so far for every face edge, and the scan
// over all faces for every vertex): the same edge numbering, face slots and
// face references, and every vertex's normal summed in face order, corner by
// corner. tests/geometry keeps the plain scans and compares.
#include "geometry/mesh.h"

#include "core/allocation.h"
#include "core/maths.h"

#include "bitmap_font/progress_display.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

// ---- Adjacency ----------------------------------------------------------------

namespace {

// Undirected vertex pair -> edge index, open addressing.
struct EdgeTable {
    std::vector<uint64_t> keys;
    std::vector<int32_t> values; // edge index, -1 = empty
    uint64_t mask = 0;

    explicit EdgeTable(int64_t expected) {
        uint64_t size = 64;
        while (size < static_cast<uint64_t>(expected) * 2u)
            size <<= 1;
        keys.assign(size, 0);
        values.assign(size, -1);
        mask = size - 1;
    }

    static uint64_t keyOf(int32_t p, int32_t q) {
        uint32_t lo = static_cast<uint32_t>(p < q ? p : q), hi = static_cast<uint32_t>(p < q ? q : p);
        return static_cast<uint64_t>(lo) << 32 | hi;
    }

    static uint64_t slotOf(uint64_t key) {
        key ^= key >> 31;
        key *= 0x9E3779B97F4A7C15ull;
        return key ^ (key >> 29);
    }

    // The edge of this pair, or -1 after reserving the slot for newIndex.
    int32_t findOrInsert(int32_t p, int32_t q, int32_t newIndex) {
        uint64_t key = keyOf(p, q);
        uint64_t i = slotOf(key) & mask;
        while (values[i] >= 0) {
            if (keys[i] == key)
                return values[i];
            i = (i + 1) & mask;
        }
        keys[i] = key;
        values[i] = newIndex;
        return -1;
    }
};

} // namespace

void buildMeshAdjacency(Mesh& mesh) {
    showProgress();
    std::free(mesh.edges);
    mesh.edges = nullptr;
    mesh.edgeCount = 0;

    int32_t faceCount = mesh.faceCount > 0 ? mesh.faceCount : 0;
    std::vector<MeshEdge> edges;
    edges.reserve(static_cast<size_t>(3) * faceCount);
    EdgeTable table(static_cast<int64_t>(3) * faceCount);
    for (int32_t j = 0; j < faceCount; ++j) {
        MeshFace& face = mesh.faces[j];
        const int32_t ends[3][2] = {{face.vert0, face.vert1}, {face.vert1, face.vert2}, {face.vert2, face.vert0}};
        int32_t* slots[3] = {&face.edge01, &face.edge12, &face.edge20};
        for (int s = 0; s < 3; ++s) {
            int32_t p = ends[s][0], q = ends[s][1];
            int32_t newIndex = static_cast<int32_t>(edges.size());
            int32_t k = table.findOrInsert(p, q, newIndex);
            if (k < 0) {
                edges.push_back({p, q, -1, j, -1});
                *slots[s] = newIndex;
                continue;
            }
            // Both tests, as the scan makes them: an edge from a vertex to
            // itself matches both directions.
            MeshEdge& edge = edges[k];
            *slots[s] = k;
            if (edge.endA == p && edge.endB == q)
                edge.faceAB = j;
            if (edge.endA == q && edge.endB == p)
                edge.faceBA = j;
        }
    }

    mesh.edgeCount = static_cast<int32_t>(edges.size());
    mesh.edges = allocateArray<MeshEdge>(edges.size() + 1);
    if (!edges.empty())
        std::memcpy(mesh.edges, edges.data(), edges.size() * sizeof(MeshEdge));

    std::free(mesh.valence);
    int32_t vertexCount = mesh.vertexCount > 0 ? mesh.vertexCount : 0;
    mesh.valence = allocateZeroed<int32_t>(static_cast<size_t>(vertexCount) + 1);
    for (const MeshEdge& edge : edges) {
        if (edge.endA >= 0 && edge.endA < vertexCount)
            ++mesh.valence[edge.endA];
        if (edge.endB != edge.endA && edge.endB >= 0 && edge.endB < vertexCount)
            ++mesh.valence[edge.endB];
    }
}

// ---- Subdivision ----------------------------------------------------------------

float butterflyFanWeight(int32_t k, int32_t m) {
    const float pi = 3.1415927f;
    float angle1 = static_cast<float>(2.0 * pi * k / m);
    float angle2 = static_cast<float>(4.0 * pi * k / m);
    return static_cast<float>((0.25 + maths::cos(static_cast<double>(angle1)) +
                               0.5 * maths::cos(static_cast<double>(angle2))) * 0.5 / m);
}

namespace {

// Fan weights by valence, made once: the same numbers as butterflyFanWeight.
struct FanWeights {
    static constexpr int32_t cached = 64;
    std::vector<float> table[cached];

    const float* of(int32_t m) {
        if (m >= cached)
            return nullptr;
        std::vector<float>& row = table[m];
        if (row.empty()) {
            row.resize(static_cast<size_t>(m) + 1);
            for (int32_t k = 0; k < m; ++k)
                row[k] = butterflyFanWeight(k, m);
        }
        return row.data();
    }
};
FanWeights fanWeights;

struct Subdivider {
    const Mesh& mesh;
    const Vec3* old;

    const MeshFace* face(int32_t f) const {
        return (f >= 0 && f < mesh.faceCount) ? &mesh.faces[f] : nullptr;
    }
    const MeshEdge* edge(int32_t e) const {
        return (e >= 0 && e < mesh.edgeCount) ? &mesh.edges[e] : nullptr;
    }

    // The vertex of face f opposite edge t, -1 where f is absent or lacks t.
    int32_t opposite(int32_t f, int32_t t) const {
        const MeshFace* g = face(f);
        if (!g)
            return -1;
        if (g->edge01 == t)
            return g->vert2;
        if (g->edge12 == t)
            return g->vert0;
        if (g->edge20 == t)
            return g->vert1;
        return -1;
    }

    bool add(Vec3& p, int32_t vertex, float w) const {
        if (vertex < 0 || vertex >= mesh.vertexCount)
            return false;
        p = vecBlend(p, old[vertex], 1.0f, w);
        return true;
    }

    // Eight-point stencil; false where it would leave the closed surface.
    bool regular(int32_t j, Vec3& p) const {
        const MeshEdge& e = mesh.edges[j];
        p = vecBlend(old[e.endA], old[e.endB], 0.625f, 0.625f);
        for (int32_t g : {e.faceAB, e.faceBA}) {
            if (!add(p, opposite(g, j), 0.25f))
                return false;
            const MeshFace* f = face(g);
            for (int32_t t : {f->edge01, f->edge12, f->edge20}) {
                const MeshEdge* et = edge(t);
                if (!et || !add(p, opposite(et->faceAB, t), -0.0625f) || !add(p, opposite(et->faceBA, t), -0.0625f))
                    return false;
            }
        }
        return true;
    }

    // The fan sum around centre c from neighbour s, starting in faceAB of j.
    bool fan(int32_t j, int32_t c, int32_t s, Vec3& p) const {
        int32_t m = mesh.valence[c];
        const float* cachedWeights = fanWeights.of(m);
        int32_t u = s, g = mesh.edges[j].faceAB, t = j;
        for (int32_t k = 0; k < m; ++k) {
            float w = cachedWeights ? cachedWeights[k] : butterflyFanWeight(k, m);
            if (!add(p, u, w))
                return false;
            if (k == m - 1)
                break;
            u = opposite(g, t);
            const MeshFace* f = face(g);
            if (u < 0 || !f)
                return false;
            if ((f->vert0 == c && f->vert1 == u) || (f->vert0 == u && f->vert1 == c))
                t = f->edge01;
            else if ((f->vert1 == c && f->vert2 == u) || (f->vert1 == u && f->vert2 == c))
                t = f->edge12;
            else if ((f->vert2 == c && f->vert0 == u) || (f->vert2 == u && f->vert0 == c))
                t = f->edge20;
            else
                return false;
            const MeshEdge* et = edge(t);
            if (!et)
                return false;
            g = et->faceAB == g ? et->faceBA : et->faceAB;
        }
        return true;
    }

    Vec3 position(int32_t j, bool smooth) const {
        const MeshEdge& e = mesh.edges[j];
        Vec3 mid = vecBlend(old[e.endA], old[e.endB], 0.5f, 0.5f);
        if (!smooth)
            return mid;
        Vec3 p;
        if (mesh.valence[e.endA] == 6 && mesh.valence[e.endB] == 6) {
            if (!regular(j, p))
                return mid;
            return p;
        }
        p = vecBlend(old[e.endA], old[e.endB], 0.375f, 0.375f);
        if (!fan(j, e.endA, e.endB, p) || !fan(j, e.endB, e.endA, p))
            return mid;
        return p;
    }
};

// The pass needs edges whose ends are vertices and faces whose slots are
// edges; anything else is left alone rather than read out of bounds.
bool subdivisionInputValid(const Mesh& mesh) {
    if (mesh.vertexCount < 0 || mesh.faceCount < 0 || mesh.edgeCount < 0)
        return false;
    if (mesh.edgeCount > 0 && (!mesh.edges || !mesh.valence))
        return false;
    for (int32_t j = 0; j < mesh.edgeCount; ++j) {
        const MeshEdge& e = mesh.edges[j];
        if (e.endA < 0 || e.endA >= mesh.vertexCount || e.endB < 0 || e.endB >= mesh.vertexCount)
            return false;
    }
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
        const MeshFace& face = mesh.faces[f];
        for (int32_t t : {face.edge01, face.edge12, face.edge20})
            if (t < 0 || t >= mesh.edgeCount)
                return false;
    }
    return true;
}

} // namespace

void subdivideMesh(Mesh& mesh, uint8_t smooth) {
    showProgress();
    if (!subdivisionInputValid(mesh))
        return;
    int32_t v = mesh.vertexCount, e = mesh.edgeCount, f = mesh.faceCount;

    size_t newCount = static_cast<size_t>(v) + e;
    Vec3* vertices = allocateZeroed<Vec3>(newCount + 1);
    Vec3* normals = allocateZeroed<Vec3>(newCount + 1);
    if (v > 0) {
        std::memcpy(vertices, mesh.vertices, static_cast<size_t>(v) * sizeof(Vec3));
        if (mesh.normals)
            std::memcpy(normals, mesh.normals, static_cast<size_t>(v) * sizeof(Vec3));
    }
    Subdivider subdivider{mesh, mesh.vertices};
    for (int32_t j = 0; j < e; ++j) {
        vertices[v + j] = subdivider.position(j, smooth != 0);
        mesh.edges[j].midVertex = v + j;
    }
    std::free(mesh.vertices);
    std::free(mesh.normals);
    mesh.vertices = vertices;
    mesh.normals = normals;
    mesh.vertexCount = v + e;

    MeshFace* faces = allocateArray<MeshFace>(static_cast<size_t>(4) * f + 1);
    for (int32_t i = 0; i < f; ++i) {
        const MeshFace& old = mesh.faces[i];
        int32_t m01 = mesh.edges[old.edge01].midVertex;
        int32_t m12 = mesh.edges[old.edge12].midVertex;
        int32_t m20 = mesh.edges[old.edge20].midVertex;
        faces[4 * i + 0] = {old.vert0, m01, m20, -1, -1, -1};
        faces[4 * i + 1] = {m01, old.vert1, m12, -1, -1, -1};
        faces[4 * i + 2] = {m20, m12, old.vert2, -1, -1, -1};
        faces[4 * i + 3] = {m01, m12, m20, -1, -1, -1};
    }
    std::free(mesh.faces);
    mesh.faces = faces;
    mesh.faceCount = 4 * f;
}

// ---- Normals --------------------------------------------------------------------

void computeVertexNormals(Mesh& mesh) {
    showProgress();
    int32_t count = mesh.vertexCount > 0 ? mesh.vertexCount : 0;
    if (!mesh.normals)
        mesh.normals = allocateZeroed<Vec3>(static_cast<size_t>(count) + 1);
    // One pass over the faces adds each corner to its vertex; every vertex so
    // receives its terms in face order, corner by corner, as the scan per
    // vertex would add them.
    std::vector<Vec3> sums(count, Vec3{0.0f, 0.0f, 0.0f});
    const double halfPi = 1.5707963267948966;
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
        const MeshFace& face = mesh.faces[f];
        const int32_t corners[3] = {face.vert0, face.vert1, face.vert2};
        bool inside = true;
        for (int32_t c : corners)
            inside = inside && c >= 0 && c < count;
        if (!inside)
            continue;
        for (int k = 0; k < 3; ++k) {
            Vec3 at = mesh.vertices[corners[k]];
            Vec3 a = vecSub(mesh.vertices[corners[(k + 1) % 3]], at);
            Vec3 b = vecSub(mesh.vertices[corners[(k + 2) % 3]], at);
            float lengthA = vecLength(a), lengthB = vecLength(b);
            if (!(lengthA > 1e-5f) || !(lengthB > 1e-5f))
                continue;
            a = vecNormalizeByLength(a, lengthA);
            b = vecNormalizeByLength(b, lengthB);
            float d = vecDot(a, b);
            if (!(d > -0.99999 && d < 0.99999))
                continue;
            Vec3 n = vecNormalize(vecCross(a, b));
            float w = static_cast<float>(maths::asin(static_cast<double>(d)) - halfPi);
            sums[corners[k]] = vecBlend(sums[corners[k]], n, 1.0f, w);
        }
    }
    for (int32_t i = 0; i < count; ++i)
        mesh.normals[i] = vecNormalize(sums[i]);
}
