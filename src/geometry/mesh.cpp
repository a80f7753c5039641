// Vec3 operations, mesh release and the packed mesh decoder.
#include "geometry/mesh.h"

#include "core/allocation.h"
#include "core/assets.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---- Vec3 -------------------------------------------------------------------

float vecLength(Vec3 v) {
    return roundToFloat(
        std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y + static_cast<double>(v.z) * v.z));
}

Vec3 vecNormalize(Vec3 v) { return vecNormalizeByLength(v, vecLength(v)); }

Vec3 vecNormalizeByLength(Vec3 v, float length) {
    if (!(length > 1e-5f))
        return {0.0f, 0.0f, 0.0f};
    double inverse = 1.0 / length;
    return {roundToFloat(v.x * inverse), roundToFloat(v.y * inverse), roundToFloat(v.z * inverse)};
}

// ---- Mesh ---------------------------------------------------------------------

void releaseMesh(Mesh& mesh) {
    std::free(mesh.vertices);
    std::free(mesh.normals);
    std::free(mesh.valence);
    std::free(mesh.faces);
    std::free(mesh.edges);
    mesh = Mesh{};
}

// ---- Packed meshes --------------------------------------------------------------

namespace {

float readFloat(const uint8_t* bytes) {
    uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                    static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Exact-match lookup of decoded points: open addressing over the bit patterns,
// compared as floats (so -0 and +0 are one point, as the plain search has it).
struct PointTable {
    std::vector<int32_t> slots; // vertex index + 1, 0 = empty
    uint32_t mask = 0;

    explicit PointTable(int32_t expected) {
        uint32_t size = 64;
        while (size < static_cast<uint32_t>(expected) * 2u)
            size <<= 1;
        slots.assign(size, 0);
        mask = size - 1;
    }

    static uint32_t bitsOf(float f) {
        f += 0.0f; // -0 -> +0
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }

    static uint32_t hashOf(Vec3 p) {
        uint32_t h = bitsOf(p.x) * 0x9E3779B1u;
        h ^= bitsOf(p.y) * 0x85EBCA77u + (h >> 15);
        h ^= bitsOf(p.z) * 0xC2B2AE3Du + (h >> 13);
        return h ^ (h >> 16);
    }

    // The index of an equal vertex, or appends p and returns its new index.
    int32_t find(Vec3 p, Vec3* vertices, int32_t& count) {
        uint32_t i = hashOf(p) & mask;
        while (slots[i] != 0) {
            Vec3 q = vertices[slots[i] - 1];
            if (q.x == p.x && q.y == p.y && q.z == p.z)
                return slots[i] - 1;
            i = (i + 1) & mask;
        }
        vertices[count] = p;
        slots[i] = ++count;
        return count - 1;
    }
};

} // namespace

void decodePackedMesh(const uint8_t* data, int32_t length, Mesh& mesh) {
    std::free(mesh.vertices);
    std::free(mesh.normals);
    std::free(mesh.valence);
    std::free(mesh.faces);
    mesh.vertices = nullptr;
    mesh.normals = nullptr;
    mesh.valence = nullptr;
    mesh.faces = nullptr;
    mesh.vertexCount = 0;
    mesh.faceCount = 0;

    int32_t n = (data && length >= 24) ? (length - 24) / 3 : 0;
    if (n < 3)
        return; // no triangle: an empty mesh rather than a read past the data
    int32_t m = n - 2;

    float maxima[3], minima[3];
    for (int k = 0; k < 3; ++k) {
        maxima[k] = readFloat(data + 4 * k);
        minima[k] = readFloat(data + 12 + 4 * k);
    }

    // Decoded points, in extended precision as the format was made.
    std::vector<Vec3> points(n);
    for (int k = 0; k < 3; ++k) {
        long double lo = minima[k], hi = maxima[k];
        long double centre = (lo + hi) / 2.0L;
        const uint8_t* codes = data + 24 + static_cast<size_t>(k) * n;
        for (int32_t i = 0; i < n; ++i) {
            float value = static_cast<float>(lo + (hi - lo) * codes[i] / 255.0L);
            value = static_cast<float>(value - centre);
            (&points[i].x)[k] = value;
        }
    }

    mesh.vertices = allocateZeroed<Vec3>(static_cast<size_t>(3) * m);
    mesh.normals = allocateZeroed<Vec3>(static_cast<size_t>(3) * m);
    mesh.faces = allocateZeroed<MeshFace>(static_cast<size_t>(m));

    // Sized for every lookup appending: a NaN corner (from a NaN or infinite
    // box) equals nothing, so each of the 3m lookups can add a vertex, and a
    // table sized for n points would fill up and probe for ever.
    PointTable table(3 * m);
    int32_t vertexCount = 0, faceCount = 0;
    for (int32_t i = 0; i < m; ++i) {
        // Odd triangles swap their first two points to keep the winding.
        int32_t p0 = (i & 1) ? i + 1 : i;
        int32_t p1 = (i & 1) ? i : i + 1;
        int32_t p2 = i + 2;
        int32_t c0 = table.find(points[p0], mesh.vertices, vertexCount);
        int32_t c1 = table.find(points[p1], mesh.vertices, vertexCount);
        int32_t c2 = table.find(points[p2], mesh.vertices, vertexCount);
        if (c0 == c1 || c1 == c2 || c2 == c0)
            continue;
        mesh.faces[faceCount++] = {c0, c1, c2, -1, -1, -1};
    }
    mesh.vertexCount = vertexCount;
    mesh.faceCount = faceCount;
}

PackedMesh packedMesh(char name) {
    static const char* const paths[] = {"meshes/a.bin", "meshes/b.bin", "meshes/c.bin", "meshes/d.bin", "meshes/e.bin"};
    if (name < 'A' || name > 'E')
        return {nullptr, 0};
    AssetBytes bytes = findAsset(paths[name - 'A']);
    return {bytes.data, static_cast<int32_t>(bytes.size)};
}
