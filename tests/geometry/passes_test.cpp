// Adjacency, subdivision and normals on small closed and open fixtures, each
// also run through the plain scans of literal_passes.h and compared bit for
// bit.
#include "fixtures.h"
#include "geometry/mesh.h"
#include "literal_passes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

using Faces = std::vector<std::array<int32_t, 3>>;

// Closed fixtures, wound counter-clockwise seen from outside.
Mesh tetrahedron() {
    return makeMesh({{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}}, {{0, 1, 3}, {0, 2, 1}, {0, 3, 2}, {1, 2, 3}});
}

Mesh octahedron() {
    // 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z.
    return makeMesh({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                    {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
}

// An m-gon between two poles: 0 north (valence m), 1 south, 2 ... m + 1 the ring.
Mesh bipyramid(int m) {
    std::vector<Vec3> v = {{0, 0, 1}, {0, 0, -1}};
    Faces f;
    for (int k = 0; k < m; ++k) {
        double a = 6.283185307179586 * k / m;
        v.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0});
        int e = 2 + k, e2 = 2 + (k + 1) % m;
        f.push_back({0, e, e2});
        f.push_back({1, e2, e});
    }
    return makeMesh(v, f);
}

// A torus grid, every vertex of valence 6.
Mesh regularTorus(int n) {
    std::vector<Vec3> v;
    Faces f;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double a = 6.283185307179586 * i / n, b = 6.283185307179586 * j / n;
            double r = 3 + std::cos(b);
            v.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)),
                         static_cast<float>(std::sin(b))});
            int p = i * n + j, q = ((i + 1) % n) * n + j, s = i * n + (j + 1) % n, t = ((i + 1) % n) * n + (j + 1) % n;
            f.push_back({p, q, t});
            f.push_back({p, t, s});
        }
    return makeMesh(v, f);
}

int32_t edgeBetween(const Mesh& m, int32_t a, int32_t b) {
    for (int32_t j = 0; j < m.edgeCount; ++j)
        if ((m.edges[j].endA == a && m.edges[j].endB == b) || (m.edges[j].endA == b && m.edges[j].endB == a))
            return j;
    return -1;
}

TEST(MeshAdjacency, OneTriangle) {
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    buildMeshAdjacency(m);
    ASSERT_EQ(m.edgeCount, 3);
    const MeshEdge want[] = {{0, 1, -1, 0, -1}, {1, 2, -1, 0, -1}, {2, 0, -1, 0, -1}};
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(std::memcmp(&m.edges[j], &want[j], sizeof(MeshEdge)), 0) << j;
    EXPECT_EQ((std::array<int32_t, 3>{m.faces[0].edge01, m.faces[0].edge12, m.faces[0].edge20}),
              (std::array<int32_t, 3>{0, 1, 2}));
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(m.valence[v], 2);

    subdivideMesh(m, 0);
    ASSERT_EQ(m.vertexCount, 6);
    ASSERT_EQ(m.faceCount, 4);
    const int32_t faces[4][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}, {3, 4, 5}};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ((std::array<int32_t, 3>{m.faces[f].vert0, m.faces[f].vert1, m.faces[f].vert2}),
                  (std::array<int32_t, 3>{faces[f][0], faces[f][1], faces[f][2]}))
            << f;
    EXPECT_EQ(m.vertices[3].x, 0.5f);
    EXPECT_EQ(m.vertices[4].x, 0.5f);
    EXPECT_EQ(m.vertices[4].y, 0.5f);
    EXPECT_EQ(m.vertices[5].y, 0.5f);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(m.edges[j].midVertex, 3 + j);
    releaseMesh(m);
}

TEST(MeshAdjacency, TwoTrianglesAndASecondRun) {
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    buildMeshAdjacency(m);
    ASSERT_EQ(m.edgeCount, 5);
    int32_t shared = m.faces[0].edge12;
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(m.faces[1].edge01, shared);
    EXPECT_EQ(m.edges[shared].faceAB, 0);
    EXPECT_EQ(m.edges[shared].faceBA, 1);
    const int32_t valence[] = {2, 3, 3, 2};
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(m.valence[v], valence[v]);

    Mesh first = copyMesh(m);
    m.edges[0].midVertex = 9; // a later subdivision would have set these
    buildMeshAdjacency(m);
    EXPECT_TRUE(sameMesh(m, first));
    releaseMesh(first);
    releaseMesh(m);
}

// Fixtures the show never meets: a face running an edge the same way as an
// earlier one, three faces on one edge, an edge from a vertex to itself, a
// face of an unused vertex. The fast pass must still match the scan.
TEST(MeshAdjacency, MatchesThePlainScanOnOddFixtures) {
    const std::vector<Vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 2}, {5, 5, 5}};
    const Faces cases[] = {
        {{0, 1, 2}, {0, 1, 3}},            // same direction: the later face wins faceAB
        {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}}, // a third face on 0-1
        {{0, 0, 1}, {1, 2, 2}},            // degenerate edges
        {{0, 1, 2}, {2, 1, 3}, {3, 1, 0}, {4, 4, 4}},
    };
    for (const Faces& faces : cases) {
        Mesh fast = makeMesh(v, faces), plain = makeMesh(v, faces);
        buildMeshAdjacency(fast);
        literal::buildMeshAdjacency(plain);
        EXPECT_TRUE(sameMesh(fast, plain)) << faces.size() << " faces";
        computeVertexNormals(fast);
        literal::computeVertexNormals(plain);
        EXPECT_TRUE(sameMesh(fast, plain));
        releaseMesh(fast);
        releaseMesh(plain);
    }
}

TEST(ButterflyWeights, FanWeightsFollowTheClosedForm) {
    const float third = 0.5f / 3;
    EXPECT_NEAR(butterflyFanWeight(0, 3), 1.75f * third, 1e-7);
    EXPECT_NEAR(butterflyFanWeight(1, 3), -0.5f * third, 1e-7);
    EXPECT_NEAR(butterflyFanWeight(2, 3), -0.5f * third, 1e-7);
    const float four[] = {1.75f, -0.25f, -0.25f, -0.25f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(butterflyFanWeight(k, 4), 0.5f * four[k] / 4, 1e-7) << k;
    for (int m = 3; m <= 12; ++m) {
        double sum = 0;
        for (int k = 0; k < m; ++k)
            sum += butterflyFanWeight(k, m);
        EXPECT_NEAR(sum, 0.125, 1e-6) << "valence " << m;
    }
}

// The weight every old vertex has in the new vertex of edge (a, b): with all
// positions zero but one vertex at x = 1, the new x is that vertex's weight.
std::vector<double> stencilOf(Mesh (*make)(), int32_t a, int32_t b) {
    Mesh shape = make();
    std::vector<double> weights(shape.vertexCount);
    for (int32_t i = 0; i < shape.vertexCount; ++i) {
        Mesh m = make();
        for (int32_t k = 0; k < m.vertexCount; ++k)
            m.vertices[k] = {k == i ? 1.0f : 0.0f, 0, 0};
        buildMeshAdjacency(m);
        int32_t j = edgeBetween(m, a, b);
        int32_t v = m.vertexCount;
        Mesh plain = copyMesh(m);
        subdivideMesh(m, 1);
        literal::subdivideMesh(plain, 1);
        EXPECT_TRUE(sameMesh(m, plain));
        weights[i] = m.vertices[v + j].x;
        releaseMesh(m);
        releaseMesh(plain);
    }
    releaseMesh(shape);
    return weights;
}

TEST(ButterflyWeights, RegularNeighbourhood) {
    auto make = [] { return regularTorus(8); };
    Mesh m = make();
    buildMeshAdjacency(m);
    // Edge 0-1 runs along j; its faces, opposite vertices and wings by hand.
    int32_t j = edgeBetween(m, 0, 8);
    ASSERT_GE(j, 0);
    const MeshEdge e = m.edges[j];
    std::map<int32_t, double> want = {{e.endA, 0.5}, {e.endB, 0.5}};
    auto third = [&](int32_t f, int32_t p, int32_t q) {
        const MeshFace& g = m.faces[f];
        for (int32_t x : {g.vert0, g.vert1, g.vert2})
            if (x != p && x != q)
                return x;
        return -1;
    };
    for (int32_t f : {e.faceAB, e.faceBA}) {
        int32_t o = third(f, e.endA, e.endB);
        want[o] += 0.125;
        for (int32_t end : {e.endA, e.endB}) {
            // The wing across the edge (end, o).
            int32_t t = edgeBetween(m, end, o);
            int32_t across = m.edges[t].faceAB == f ? m.edges[t].faceBA : m.edges[t].faceAB;
            want[third(across, end, o)] += -0.0625;
        }
    }
    EXPECT_EQ(want.size(), 8u);
    std::vector<double> got = stencilOf(make, 0, 8);
    for (int32_t i = 0; i < m.vertexCount; ++i)
        EXPECT_NEAR(got[i], want.count(i) ? want[i] : 0.0, 1e-6) << "vertex " << i;
    releaseMesh(m);
}

TEST(ButterflyWeights, ValencesThreeAndFour) {
    // Tetrahedron edge 0-1: ends 3/8 + w0(3), the other two w1 + w2 of the
    // two fans, -1/6 each.
    std::vector<double> tet = stencilOf(tetrahedron, 0, 1);
    const double tetWant[] = {0.375 + 1.75 / 6, 0.375 + 1.75 / 6, -1.0 / 6, -1.0 / 6};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(tet[i], tetWant[i], 1e-6) << i;
    // Octahedron edge +x to +y: ends 3/8 + 7/32, the common neighbours +z and
    // -z -1/16, the far vertices -x and -y -1/32.
    std::vector<double> oct = stencilOf(octahedron, 0, 2);
    const double octWant[] = {0.59375, -0.03125, 0.59375, -0.03125, -0.0625, -0.0625};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(oct[i], octWant[i], 1e-6) << i;
}

template <int M>
Mesh bipyramidOf() {
    return bipyramid(M);
}

template <int M>
void checkBipyramid() {
    // Edge north pole (valence M) to ring vertex 2 (valence 4).
    std::vector<double> got = stencilOf(bipyramidOf<M>, 0, 2);
    double sum = 0;
    for (double w : got)
        sum += w;
    EXPECT_NEAR(sum, 1.0, 1e-5);
    EXPECT_NEAR(got[0], 0.375 + 0.21875, 1e-6);
    EXPECT_NEAR(got[1], -0.03125, 1e-6);
    for (int k = 0; k < M; ++k) {
        double want = butterflyFanWeight(k, M) + (k == 0 ? 0.375 : 0.0) + (k == 1 || k == M - 1 ? -0.03125 : 0.0);
        EXPECT_NEAR(got[2 + k], want, 1e-6) << "ring " << k;
    }
}

TEST(ButterflyWeights, ValenceM) {
    checkBipyramid<5>();
    checkBipyramid<7>();
    checkBipyramid<9>();
}

TEST(ButterflyWeights, OpenEdgesFallBackToTheMidpoint) {
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 3}}, {{0, 1, 2}, {2, 1, 3}});
    buildMeshAdjacency(m);
    Mesh plain = copyMesh(m);
    subdivideMesh(m, 1);
    literal::subdivideMesh(plain, 1);
    EXPECT_TRUE(sameMesh(m, plain));
    int32_t shared = edgeBetween(m, 1, 2);
    EXPECT_EQ(m.vertices[4 + shared].z, 0.0f);
    EXPECT_EQ(m.vertices[4 + shared].x, 0.5f);
    releaseMesh(m);
    releaseMesh(plain);
}

TEST(VertexNormals, SignLonelyVerticesAndDegenerateCorners) {
    // Counter-clockwise in the xy plane seen from +z: the normal is -z. Vertex 3
    // has no face; vertices 4, 5, 6 only a face whose first two corners meet.
    Mesh m = makeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {7, 7, 7}, {2, 2, 2}, {2, 2, 2}, {3, 2, 2}},
                      {{0, 1, 2}, {4, 5, 6}});
    Mesh plain = copyMesh(m);
    computeVertexNormals(m);
    literal::computeVertexNormals(plain);
    EXPECT_TRUE(sameMesh(m, plain));
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(m.normals[v].x, 0.0f);
        EXPECT_EQ(m.normals[v].y, 0.0f);
        EXPECT_FLOAT_EQ(m.normals[v].z, -1.0f);
    }
    for (int v = 3; v < 7; ++v) {
        EXPECT_EQ(m.normals[v].x, 0.0f) << v;
        EXPECT_EQ(m.normals[v].y, 0.0f) << v;
        EXPECT_EQ(m.normals[v].z, 0.0f) << v;
    }
    releaseMesh(m);
    releaseMesh(plain);
}

TEST(VecOps, NormalizeLengthAndCross) {
    Vec3 n = vecNormalize({3, 0, 4});
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    Vec3 tiny = vecNormalize({1e-6f, 0, 0});
    EXPECT_EQ(tiny.x, 0.0f);
    Vec3 c = vecCross({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.z, 1.0f);
    EXPECT_EQ(vecDot({1, 2, 3}, {4, 5, 6}), 32.0f);
    Vec3 d = vecBlend({1, 1, 1}, {2, 4, 8}, 1.0f, -0.25f);
    EXPECT_EQ(d.x, 0.5f);
    EXPECT_EQ(d.z, -1.0f);
}

// Two blends in a row, as the butterfly adds its terms; kept out of line so
// that it is compiled as the passes are, lanes side by side, rather than
// folded with the test's constants.
[[gnu::noinline]] Vec3 blendTwice(Vec3 p, const Vec3* terms, float w) {
    p = vecBlend(p, terms[0], 1.0f, w);
    return vecBlend(p, terms[1], 1.0f, w);
}

// Each blend rounds to float before the next one widens it again: with the
// first result a tie (1 + 1.5 ulp, rounded to even: 1 + 2 ulp), a second term
// of minus a quarter ulp keeps 1 + 2 ulp, where summing on in double would end
// at 1 + 1 ulp. (GCC 12 at -O2 dropped the rounding in the two vector lanes.)
TEST(VecOps, ChainedBlendsRoundEveryStep) {
    const float ulp = std::ldexp(1.0f, -23);
    volatile float inputs[3] = {1.0f + ulp, -8.0f * ulp, 4.0f * ulp};
    Vec3 p = {inputs[0], inputs[0], inputs[0]};
    Vec3 terms[2] = {{inputs[1], inputs[1], inputs[1]}, {inputs[2], inputs[2], inputs[2]}};
    Vec3 sum = blendTwice(p, terms, -0.0625f);
    const float want = 1.0f + 2.0f * ulp;
    EXPECT_EQ(sum.x, want);
    EXPECT_EQ(sum.y, want);
    EXPECT_EQ(sum.z, want);
}

} // namespace
