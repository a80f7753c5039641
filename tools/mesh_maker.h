// The maker of the five packed meshes A ... E (tools/make_meshes.cpp writes
// them; tests/geometry checks that it reproduces the committed bytes).
//
// Sections: models and parts; primitives; refinement by edge splits; checks;
// strips; packing; the five models; writing.
//
// Each model is built from closed, consistently wound parts in design units,
// welded where parts touch on purpose (a pinch: two sheets meeting in one
// vertex), refined by splitting its longest edges until it has the exact
// vertex count, scaled per axis so that its extent fills the 8-bit codes
// 0 ... 255, and cut into triangle strips that are joined and padded with
// repeated points to the exact point count. Every step is checked; a model
// that misses its counts is an error, never a file.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace meshmaker {

// ---- Models and parts ----------------------------------------------------------

struct P3 {
    double x, y, z;
};
inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(P3 a) { return std::sqrt(dot(a, a)); }
inline P3 unit(P3 a) { return a * (1.0 / length(a)); }

struct Tri {
    int a, b, c;
};

struct Model {
    std::vector<P3> v;
    std::vector<Tri> t;
};

// A part welds equal positions as it is built and is turned outward (positive
// volume) when it is added to a model.
struct Part {
    Model m;
    std::map<std::tuple<double, double, double>, int> index;

    int vertex(P3 p) {
        auto key = std::make_tuple(p.x + 0.0, p.y + 0.0, p.z + 0.0);
        auto it = index.find(key);
        if (it != index.end())
            return it->second;
        m.v.push_back(p);
        index.emplace(key, static_cast<int>(m.v.size()) - 1);
        return static_cast<int>(m.v.size()) - 1;
    }
    void tri(int a, int b, int c) {
        if (a != b && b != c && c != a)
            m.t.push_back({a, b, c});
    }
    void quad(int a, int b, int c, int d) {
        tri(a, b, c);
        tri(a, c, d);
    }
};

inline double signedVolume(const Model& m) {
    double v = 0;
    for (const Tri& t : m.t)
        v += dot(m.v[t.a], cross(m.v[t.b], m.v[t.c]));
    return v / 6.0;
}

inline void addPart(Model& model, const Part& part) {
    int base = static_cast<int>(model.v.size());
    bool flip = signedVolume(part.m) < 0;
    model.v.insert(model.v.end(), part.m.v.begin(), part.m.v.end());
    for (Tri t : part.m.t)
        model.t.push_back(flip ? Tri{base + t.a, base + t.c, base + t.b} : Tri{base + t.a, base + t.b, base + t.c});
}

// Merges vertices at exactly equal positions across parts (the pinches).
inline void weldModel(Model& m) {
    std::map<std::tuple<double, double, double>, int> index;
    std::vector<int> remap(m.v.size());
    std::vector<P3> v;
    for (size_t i = 0; i < m.v.size(); ++i) {
        auto key = std::make_tuple(m.v[i].x + 0.0, m.v[i].y + 0.0, m.v[i].z + 0.0);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.emplace(key, static_cast<int>(v.size())).first;
            v.push_back(m.v[i]);
        }
        remap[i] = it->second;
    }
    for (Tri& t : m.t)
        t = {remap[t.a], remap[t.b], remap[t.c]};
    m.v = v;
}

// ---- Primitives ------------------------------------------------------------------

// An orthonormal frame: origin, axis u and two directions across it.
struct Frame {
    P3 o, u, e1, e2;
};
inline Frame frameAlong(P3 origin, int axis) {
    if (axis == 0)
        return {origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (axis == 1)
        return {origin, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    return {origin, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
}
inline P3 at(const Frame& f, double h, double r, double phi) {
    return f.o + f.u * h + (f.e1 * std::cos(phi) + f.e2 * std::sin(phi)) * r;
}

// A surface of revolution: profile (r, h) from a pole (r = 0) to a pole.
inline Part lathe(const Frame& f, const std::vector<std::array<double, 2>>& profile, int segments,
                  double phase = 0) {
    Part p;
    const double tau = 6.283185307179586;
    int bottom = p.vertex(f.o + f.u * profile.front()[1]);
    std::vector<std::vector<int>> rings;
    for (size_t i = 1; i + 1 < profile.size(); ++i) {
        std::vector<int> ring;
        for (int j = 0; j < segments; ++j)
            ring.push_back(p.vertex(at(f, profile[i][1], profile[i][0], phase + tau * j / segments)));
        rings.push_back(ring);
    }
    int top = p.vertex(f.o + f.u * profile.back()[1]);
    for (int j = 0; j < segments; ++j) {
        int k = (j + 1) % segments;
        p.tri(bottom, rings.front()[k], rings.front()[j]);
        for (size_t i = 0; i + 1 < rings.size(); ++i)
            p.quad(rings[i][j], rings[i][k], rings[i + 1][k], rings[i + 1][j]);
        p.tri(top, rings.back()[j], rings.back()[k]);
    }
    return p;
}

inline Part torus(const Frame& f, double major, double minor, int around, int across) {
    Part p;
    const double tau = 6.283185307179586;
    std::vector<std::vector<int>> grid(around, std::vector<int>(across));
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            double phi = tau * i / around, psi = tau * j / across;
            double r = major + minor * std::cos(psi);
            grid[i][j] = p.vertex(f.o + (f.e1 * std::cos(phi) + f.e2 * std::sin(phi)) * r + f.u * (minor * std::sin(psi)));
        }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            int i2 = (i + 1) % around, j2 = (j + 1) % across;
            p.quad(grid[i][j], grid[i2][j], grid[i2][j2], grid[i][j2]);
        }
    return p;
}

// Eight corners, bottom four then top four, both counter-clockwise from above.
inline Part hexahedron(const std::array<P3, 8>& c) {
    Part p;
    int i[8];
    for (int k = 0; k < 8; ++k)
        i[k] = p.vertex(c[k]);
    p.quad(i[0], i[3], i[2], i[1]);
    p.quad(i[4], i[5], i[6], i[7]);
    for (int k = 0; k < 4; ++k) {
        int k2 = (k + 1) % 4;
        p.quad(i[k], i[k2], i[k2 + 4], i[k + 4]);
    }
    return p;
}

inline Part box(P3 lo, P3 hi) {
    return hexahedron({P3{lo.x, lo.y, lo.z}, P3{hi.x, lo.y, lo.z}, P3{hi.x, hi.y, lo.z}, P3{lo.x, hi.y, lo.z},
                       P3{lo.x, lo.y, hi.z}, P3{hi.x, lo.y, hi.z}, P3{hi.x, hi.y, hi.z}, P3{lo.x, hi.y, hi.z}});
}

// A flat face in (s, t), triangles counter-clockwise, made solid by pushing a
// copy `depth` along the frame's u and walling its boundary loops.
struct Face2 {
    std::vector<std::array<double, 2>> v;
    std::vector<Tri> t;
    std::map<std::pair<double, double>, int> index;
    int vertex(double s, double tt) {
        auto key = std::make_pair(s + 0.0, tt + 0.0);
        auto it = index.find(key);
        if (it != index.end())
            return it->second;
        v.push_back({s, tt});
        index.emplace(key, static_cast<int>(v.size()) - 1);
        return static_cast<int>(v.size()) - 1;
    }
};

inline Part extrude(const Face2& face, const Frame& f, double depth) {
    Part p;
    std::vector<int> front, back;
    for (auto& q : face.v) {
        front.push_back(p.vertex(f.o + f.e1 * q[0] + f.e2 * q[1]));
        back.push_back(p.vertex(f.o + f.e1 * q[0] + f.e2 * q[1] + f.u * depth));
    }
    std::map<std::pair<int, int>, int> uses;
    for (const Tri& t : face.t) {
        p.tri(front[t.a], front[t.b], front[t.c]);
        p.tri(back[t.a], back[t.c], back[t.b]);
        for (auto e : {std::make_pair(t.a, t.b), std::make_pair(t.b, t.c), std::make_pair(t.c, t.a)})
            ++uses[{std::min(e.first, e.second), std::max(e.first, e.second)}];
    }
    for (const Tri& t : face.t)
        for (auto e : {std::make_pair(t.a, t.b), std::make_pair(t.b, t.c), std::make_pair(t.c, t.a)})
            if (uses[{std::min(e.first, e.second), std::max(e.first, e.second)}] == 1)
                p.quad(front[e.second], front[e.first], back[e.first], back[e.second]);
    return p;
}

// A wall of `bays` arched openings in (s, t): bay i spans s = i * width ...
// (i + 1) * width, t = 0 ... height; each opening has straight jambs from sill
// to spring and a round head of radius `radius`. The face between every
// bay's outline and its opening is a ring of quads matched by the rays from
// the opening's centre; neighbouring bays share their common side.
inline void archBays(Face2& face, int bays, double width, double height, double sill, double spring,
                     double radius, int raysPerHalf) {
    // Right half of one bay, from straight down to straight up, relative to
    // the centre (0, spring): outline and opening points on the same rays.
    const double pi = 3.141592653589793;
    std::vector<double> angles;
    for (int k = 0; k <= raysPerHalf; ++k)
        angles.push_back(-pi / 2 + pi * k / raysPerHalf);
    double half = width / 2;
    angles.push_back(std::atan2(-spring, half));          // lower outline corner
    angles.push_back(std::atan2(height - spring, half));  // upper outline corner
    angles.push_back(std::atan2(sill - spring, radius));  // sill corner
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end(), [](double a, double b) { return std::fabs(a - b) < 1e-3; }),
                 angles.end());
    struct Ray {
        double os, ot, is, it;
        bool side; // outline point on the bay's right side
    };
    std::vector<Ray> right;
    for (double a : angles) {
        double c = std::cos(a), s = std::sin(a);
        Ray r{};
        // Outline: the rectangle [-half, half] x [-spring, height - spring].
        double tx = c > 1e-12 ? half / c : 1e300;
        double ty = s > 1e-12 ? (height - spring) / s : (s < -1e-12 ? -spring / s : 1e300);
        double to = std::min(tx, ty);
        r.side = tx <= ty + 1e-9;
        r.os = r.side ? half : c * to;
        r.ot = s * to;
        if (std::fabs(a + pi / 2) < 1e-9)
            r.os = 0, r.ot = -spring;
        if (std::fabs(a - pi / 2) < 1e-9)
            r.os = 0, r.ot = height - spring;
        // Opening: the round head above the spring line, jambs and sill below.
        if (s >= 0) {
            r.is = radius * c;
            r.it = radius * s;
        } else {
            double jx = c > 1e-12 ? radius / c : 1e300;
            double jy = -(spring - sill) / s;
            double ti = std::min(jx, jy);
            r.is = c * ti;
            r.it = s * ti;
            if (jx <= jy + 1e-9)
                r.is = radius;
            else
                r.it = sill - spring;
        }
        if (std::fabs(a + pi / 2) < 1e-9)
            r.is = 0;
        if (std::fabs(a - pi / 2) < 1e-9)
            r.is = 0;
        right.push_back(r);
    }
    // Whole contour, counter-clockwise from the bottom: the right half, then
    // the mirror of its inner rays from the top down.
    std::vector<Ray> ring = right;
    for (size_t k = right.size() - 2; k >= 1; --k) {
        Ray r = right[k];
        r.os = -r.os;
        r.is = -r.is;
        ring.push_back(r);
    }
    for (int b = 0; b < bays; ++b) {
        double left = b * width, rightEdge = (b + 1) * width, centre = left + half;
        std::vector<int> outer, inner;
        for (const Ray& r : ring) {
            double os = r.side ? (r.os > 0 ? rightEdge : left) : centre + r.os;
            outer.push_back(face.vertex(os, spring + r.ot));
            inner.push_back(face.vertex(centre + r.is, spring + r.it));
        }
        size_t n = ring.size();
        for (size_t k = 0; k < n; ++k) {
            size_t k2 = (k + 1) % n;
            face.t.push_back({outer[k], outer[k2], inner[k2]});
            face.t.push_back({outer[k], inner[k2], inner[k]});
        }
    }
}

// A toothed ring in (s, t) around the origin: `teeth` teeth whose roots and
// tips alternate on the outline, matched ray by ray with an inner circle.
inline void gearRing(Face2& face, int teeth, double inner, double root, double tip) {
    const double tau = 6.283185307179586;
    int n = 2 * teeth;
    std::vector<int> outer, in;
    for (int k = 0; k < n; ++k) {
        double a = tau * k / n, r = k % 2 ? tip : root;
        outer.push_back(face.vertex(r * std::cos(a), r * std::sin(a)));
        in.push_back(face.vertex(inner * std::cos(a), inner * std::sin(a)));
    }
    for (int k = 0; k < n; ++k) {
        int k2 = (k + 1) % n;
        face.t.push_back({outer[k], outer[k2], in[k2]});
        face.t.push_back({outer[k], in[k2], in[k]});
    }
}

// ---- Refinement by edge splits ----------------------------------------------------

// Splits the longest edge (by `weight` x length, first in face order on ties)
// until the model has `target` vertices. Each split adds one vertex and two
// faces and keeps the topology; `place` puts the new vertex (the midpoint when
// empty).
inline bool splitToVertexCount(Model& m, size_t target, const std::function<double(P3, P3)>& weight = nullptr,
                               const std::function<P3(int, int)>& place = nullptr) {
    if (m.v.size() > target)
        return false;
    while (m.v.size() < target) {
        double best = -1;
        int bestFace = -1, bestCorner = 0;
        for (size_t f = 0; f < m.t.size(); ++f) {
            const int c[3] = {m.t[f].a, m.t[f].b, m.t[f].c};
            for (int k = 0; k < 3; ++k) {
                P3 a = m.v[c[k]], b = m.v[c[(k + 1) % 3]];
                double l = length(b - a) * (weight ? weight(a, b) : 1.0);
                if (l > best + 1e-9) {
                    best = l;
                    bestFace = static_cast<int>(f);
                    bestCorner = k;
                }
            }
        }
        const int c[3] = {m.t[bestFace].a, m.t[bestFace].b, m.t[bestFace].c};
        int a = c[bestCorner], b = c[(bestCorner + 1) % 3];
        int other = -1, otherCorner = 0;
        for (size_t f = 0; f < m.t.size() && other < 0; ++f) {
            const int d[3] = {m.t[f].a, m.t[f].b, m.t[f].c};
            for (int k = 0; k < 3; ++k)
                if (d[k] == b && d[(k + 1) % 3] == a) {
                    other = static_cast<int>(f);
                    otherCorner = k;
                }
        }
        if (other < 0)
            return false;
        int mid = static_cast<int>(m.v.size());
        m.v.push_back(place ? place(a, b) : (m.v[a] + m.v[b]) * 0.5);
        int c1 = c[(bestCorner + 2) % 3];
        const int d[3] = {m.t[other].a, m.t[other].b, m.t[other].c};
        int d1 = d[(otherCorner + 2) % 3];
        // (a, b, c1) -> (a, mid, c1), (mid, b, c1); (b, a, d1) -> (b, mid, d1), (mid, a, d1).
        m.t[bestFace] = {a, mid, c1};
        m.t[other] = {b, mid, d1};
        m.t.insert(m.t.begin() + bestFace + 1, Tri{mid, b, c1});
        if (other > bestFace)
            ++other;
        m.t.insert(m.t.begin() + other + 1, Tri{mid, a, d1});
    }
    return true;
}

// ---- Checks ----------------------------------------------------------------------

// Every directed edge once and its reverse once: closed and consistently wound.
inline bool closedAndWound(const std::vector<Tri>& t, std::string& why) {
    std::map<std::pair<int, int>, int> directed;
    for (const Tri& f : t)
        for (auto e : {std::make_pair(f.a, f.b), std::make_pair(f.b, f.c), std::make_pair(f.c, f.a)})
            if (++directed[e] > 1) {
                why = "an edge runs twice the same way";
                return false;
            }
    for (auto& [e, n] : directed)
        if (!directed.count({e.second, e.first})) {
            why = "an open edge";
            return false;
        }
    return true;
}

// ---- Strips ----------------------------------------------------------------------

// A strip and the parity of the stream index its first point must take (a
// strip extended backwards by an odd number of points starts on an odd one).
struct Strip {
    std::vector<int> points;
    int parity;
    double meanKey; // of its faces
};

// Greedy strips. Start faces are taken in order of `key` (lowest first; ties
// to the face with fewest free neighbours, then by the try's tie order), each
// start is walked forwards and then backwards from each of its three
// rotations and the longest walk is kept. A strip only takes faces whose key
// is within `band` of its first face's key.
inline std::vector<Strip> makeStrips(const Model& m, const std::vector<double>& key, double band, uint32_t seed = 0) {
    auto shuffle = [seed](int f) { // tie order of a try; try 0 keeps face order
        uint32_t h = static_cast<uint32_t>(f) * 2654435761u ^ seed * 40503u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        return seed ? h ^ (h >> 15) : static_cast<uint32_t>(f);
    };
    size_t faceCount = m.t.size();
    std::map<std::pair<int, int>, int> faceOf;
    for (size_t f = 0; f < faceCount; ++f) {
        const Tri& t = m.t[f];
        faceOf[{t.a, t.b}] = static_cast<int>(f);
        faceOf[{t.b, t.c}] = static_cast<int>(f);
        faceOf[{t.c, t.a}] = static_cast<int>(f);
    }
    auto faceWith = [&](int p, int q) -> int { // the face running p -> q
        auto it = faceOf.find({p, q});
        return it == faceOf.end() ? -1 : it->second;
    };
    // The face across x-y from face f (which runs it one way or the other).
    auto neighbour = [&](int f, int x, int y) {
        int g = faceWith(x, y);
        return g == f ? faceWith(y, x) : g;
    };
    auto third = [&](int f, int p, int q) {
        const Tri& t = m.t[f];
        for (int v : {t.a, t.b, t.c})
            if (v != p && v != q)
                return v;
        return -1;
    };
    std::vector<char> used(faceCount, 0);
    auto freeNeighbours = [&](int f) {
        const Tri& t = m.t[f];
        int n = 0;
        for (int g : {faceWith(t.b, t.a), faceWith(t.c, t.b), faceWith(t.a, t.c)})
            n += g >= 0 && !used[g];
        return n;
    };
    std::vector<Strip> strips;
    for (;;) {
        int start = -1;
        for (size_t f = 0; f < faceCount; ++f) {
            if (used[f])
                continue;
            int fi = static_cast<int>(f);
            if (start < 0 || key[f] < key[start] - 1e-9) {
                start = fi;
                continue;
            }
            if (std::fabs(key[f] - key[start]) > 1e-9)
                continue;
            // Later tries drop the neighbour rule and start anywhere.
            int a = seed < 200 ? freeNeighbours(fi) : 0, b = seed < 200 ? freeNeighbours(start) : 0;
            if (a < b || (a == b && shuffle(fi) < shuffle(start)))
                start = fi;
        }
        if (start < 0)
            break;
        double limit = key[start] + band;
        Strip best{{}, 0, 0};
        std::vector<int> bestFaces;
        const Tri& s = m.t[start];
        const std::array<std::array<int, 3>, 3> rotations = {{{s.a, s.b, s.c}, {s.b, s.c, s.a}, {s.c, s.a, s.b}}};
        for (const auto& r : rotations) {
            std::vector<int> points(r.begin(), r.end());
            std::vector<int> faces{start};
            std::set<int> taken{start};
            auto free = [&](int g) { return g >= 0 && !used[g] && !taken.count(g) && key[g] <= limit; };
            for (;;) {
                int x = points[points.size() - 2], y = points.back();
                int g = neighbour(faces.back(), x, y);
                if (!free(g))
                    break;
                points.push_back(third(g, x, y));
                faces.push_back(g);
                taken.insert(g);
            }
            int parity = 0;
            int first = start;
            for (;;) {
                int x = points[0], y = points[1];
                int g = neighbour(first, x, y);
                if (!free(g))
                    break;
                points.insert(points.begin(), third(g, x, y));
                faces.push_back(g);
                taken.insert(g);
                first = g;
                parity ^= 1;
            }
            if (points.size() > best.points.size()) {
                double sum = 0;
                for (int f : faces)
                    sum += key[f];
                best = {points, parity, sum / faces.size()};
                bestFaces = faces;
            }
        }
        for (int f : bestFaces)
            used[f] = 1;
        strips.push_back(best);
    }
    return strips;
}

// Joins strips with repeated points (a b | b c [c] | c d ...), so that every
// strip starts on a stream index of its parity, and pads the end by repeating
// the last point. Empty when the strips do not fit in `points`.
inline std::vector<int> joinStrips(const std::vector<Strip>& strips, size_t points) {
    std::vector<int> stream;
    for (Strip s : strips) {
        // A strip of an odd number of points read backwards keeps its
        // winding on the other parity: turn it rather than pad.
        bool at = static_cast<int>((stream.size() + (stream.empty() ? 0 : 2)) % 2) == s.parity;
        if (!at && s.points.size() % 2 == 1) {
            std::reverse(s.points.begin(), s.points.end());
            s.parity ^= 1;
        }
        int first = s.points.front();
        if (!stream.empty()) {
            stream.push_back(stream.back());
            stream.push_back(first);
        }
        while (static_cast<int>(stream.size() % 2) != s.parity)
            stream.push_back(first);
        stream.insert(stream.end(), s.points.begin(), s.points.end());
    }
    if (stream.size() > points)
        return {};
    while (stream.size() < points)
        stream.push_back(stream.back());
    return stream;
}

// ---- Packing ---------------------------------------------------------------------

struct Box {
    float max[3], min[3];
};

struct Packed {
    std::vector<uint8_t> bytes;
    std::string error;
};

inline void putFloat(std::vector<uint8_t>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<uint8_t>(bits >> (8 * k)));
}

// Codes per axis fill 0 ... 255 over the model's own extent.
inline std::vector<std::array<uint8_t, 3>> quantise(const Model& m) {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const P3& p : m.v) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    std::vector<std::array<uint8_t, 3>> codes;
    for (const P3& p : m.v) {
        const double c[3] = {p.x, p.y, p.z};
        std::array<uint8_t, 3> q{};
        for (int k = 0; k < 3; ++k) {
            // Halves round up, and a hair below a half does too: a point in
            // the middle of a symmetric extent (127.5) must not flip with the
            // last bit of a sine, whatever the compiler folds.
            double t = hi[k] > lo[k] ? (c[k] - lo[k]) / (hi[k] - lo[k]) * 255.0 : 0.0;
            q[k] = static_cast<uint8_t>(std::clamp(std::floor(t + 0.5 + 1e-6), 0.0, 255.0));
        }
        codes.push_back(q);
    }
    return codes;
}

// The strip decoded as the show decodes it (equal codes merge, triangles with
// two equal corners drop): true when the faces are exactly the model's.
inline bool stripGivesModel(const std::vector<int>& stream, const std::vector<std::array<uint8_t, 3>>& codes,
                            const Model& m, std::string& why) {
    std::set<std::array<int, 3>> want;
    auto canonical = [](int a, int b, int c) {
        if (b < a && b < c)
            return std::array<int, 3>{b, c, a};
        if (c < a && c < b)
            return std::array<int, 3>{c, a, b};
        return std::array<int, 3>{a, b, c};
    };
    for (const Tri& t : m.t)
        want.insert(canonical(t.a, t.b, t.c));
    std::set<std::array<int, 3>> got;
    for (size_t i = 0; i + 2 < stream.size(); ++i) {
        int p0 = stream[i + (i & 1)], p1 = stream[i + 1 - (i & 1)], p2 = stream[i + 2];
        if (codes[p0] == codes[p1] || codes[p1] == codes[p2] || codes[p2] == codes[p0])
            continue;
        auto f = canonical(p0, p1, p2);
        if (!want.count(f)) {
            why = "a strip triangle that is no face";
            return false;
        }
        if (!got.insert(f).second) {
            why = "a face twice in the strip";
            return false;
        }
    }
    if (got.size() != want.size()) {
        why = "faces missing from the strip";
        return false;
    }
    return true;
}

struct Target {
    char name;
    size_t bytes, points, vertices, faces;
    Box box;
};

// The five rows: bytes, strip points, vertices, faces and the box.
inline const Target targets[5] = {
    {'A', 378, 118, 42, 80, {{123.6373f, 130.0f, 130.0f}, {-123.6374f, -130.0f, -130.0f}}},
    {'B', 4683, 1553, 418, 800, {{185.5748f, -91.0892f, 112.8056f}, {-184.1533f, -269.6388f, -45.5152f}}},
    {'C', 16446, 5474, 1747, 3500, {{287.3961f, 344.3156f, 331.8382f}, {-466.9303f, -432.3566f, 0.0f}}},
    {'D', 3081, 1019, 265, 526, {{3.6544f, 4.4024f, 1.0778f}, {-3.8242f, -0.875f, -0.5841f}}},
    {'E', 5802, 1926, 564, 1124, {{111.8527f, 168.9999f, 198.1849f}, {-112.217f, -170.8497f, -138.6777f}}},
};

// Checks the finished model against its row and packs it. `order` is the
// start key of the strips (the structure's faces go up from the ground).
inline Packed pack(const Model& m, const Target& target, const std::vector<double>& order, double band) {
    Packed out;
    std::string why;
    if (m.v.size() != target.vertices || m.t.size() != target.faces) {
        out.error = "counts " + std::to_string(m.v.size()) + " vertices, " + std::to_string(m.t.size()) + " faces";
        return out;
    }
    if (!closedAndWound(m.t, why)) {
        out.error = why;
        return out;
    }
    auto codes = quantise(m);
    std::set<std::array<uint8_t, 3>> distinct(codes.begin(), codes.end());
    if (distinct.size() != codes.size()) {
        std::map<std::array<uint8_t, 3>, size_t> first;
        for (size_t i = 0; i < codes.size(); ++i) {
            auto [it, fresh] = first.emplace(codes[i], i);
            if (!fresh)
                std::fprintf(stderr, "  (%g %g %g) and (%g %g %g)\n", m.v[it->second].x, m.v[it->second].y,
                             m.v[it->second].z, m.v[i].x, m.v[i].y, m.v[i].z);
        }
        out.error = "two vertices share their codes (" + std::to_string(codes.size() - distinct.size()) + ")";
        return out;
    }
    // Tries with other tie orders until the strips fit.
    std::vector<Strip> strips;
    std::vector<int> stream;
    for (uint32_t seed = 0; seed < 2000 && stream.empty(); ++seed) {
        strips = makeStrips(m, order, band, seed);
        // Strips go in the order of their faces' mean key (the structure's
        // faces then rise steadily); a flat key keeps the order they came in.
        std::stable_sort(strips.begin(), strips.end(),
                         [](const Strip& a, const Strip& b) { return a.meanKey < b.meanKey; });
        stream = joinStrips(strips, target.points);
    }
    if (stream.empty()) {
        out.error = std::to_string(strips.size()) + " strips do not fit";
        return out;
    }
    if (!stripGivesModel(stream, codes, m, why)) {
        out.error = why;
        return out;
    }
    for (int k = 0; k < 3; ++k)
        putFloat(out.bytes, target.box.max[k]);
    for (int k = 0; k < 3; ++k)
        putFloat(out.bytes, target.box.min[k]);
    for (int k = 0; k < 3; ++k)
        for (int i : stream)
            out.bytes.push_back(codes[i][k]);
    if (out.bytes.size() != target.bytes)
        out.error = "wrong length";
    return out;
}

// ---- The five models ---------------------------------------------------------------

// A: the once-subdivided icosahedron of radius 130, poles on z, turned so that
// edge midpoints sit on the equator at 18 + 36 k degrees (the box is then
// 130 cos 18 = 123.64 wide in x and 130 in y and z).
inline Model modelA() {
    const double pi = 3.141592653589793;
    std::vector<P3> ico;
    ico.push_back({0, 0, 1});
    double z = 1 / std::sqrt(5.0), r = 2 / std::sqrt(5.0);
    for (int k = 0; k < 5; ++k)
        ico.push_back({r * std::cos(2 * pi * k / 5), r * std::sin(2 * pi * k / 5), z});
    for (int k = 0; k < 5; ++k)
        ico.push_back({r * std::cos(2 * pi * k / 5 + pi / 5), r * std::sin(2 * pi * k / 5 + pi / 5), -z});
    ico.push_back({0, 0, -1});
    std::vector<Tri> faces;
    for (int k = 0; k < 5; ++k) {
        int u = 1 + k, u2 = 1 + (k + 1) % 5, l = 6 + k, l2 = 6 + (k + 1) % 5;
        faces.push_back({0, u, u2});
        faces.push_back({u, l, u2});
        faces.push_back({u2, l, l2});
        faces.push_back({11, l2, l});
    }
    Part p;
    std::vector<int> corner;
    for (const P3& q : ico)
        corner.push_back(p.vertex(q * 130.0));
    auto mid = [&](int a, int b) {
        int lo = std::min(a, b), hi = std::max(a, b);
        return p.vertex(unit(ico[lo] + ico[hi]) * 130.0);
    };
    for (const Tri& f : faces) {
        int ab = mid(f.a, f.b), bc = mid(f.b, f.c), ca = mid(f.c, f.a);
        p.tri(corner[f.a], ab, ca);
        p.tri(ab, corner[f.b], bc);
        p.tri(ca, bc, corner[f.c]);
        p.tri(ab, bc, ca);
    }
    Model m;
    addPart(m, p);
    return m;
}

// B: a compact mechanical assembly, 370 wide (x), 178 deep (y), 158 high (z):
// a hub on the y axis with four bolts on its face and a gear round it, two
// struts out to two engine pods along x, each pod with a ring. Nine closed
// parts of sphere type (hub, two pods, two struts, four bolts) and three of
// torus type (the gear and the two rings).
inline Model modelB() {
    Model m;
    // Hub: a drum along y with chamfered ends, 16 sides.
    addPart(m, lathe(frameAlong({0, 0, 0}, 1),
                     {{{0, -75}, {42, -75}, {56, -60}, {56, 60}, {42, 75}, {0, 75}}}, 16, 3.141592653589793 / 16));
    // A gear round the hub in the x-z plane, 12 teeth.
    Face2 gear;
    gearRing(gear, 12, 60, 68, 80);
    addPart(m, extrude(gear, {{0, -10, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, 20));
    // Bolts on the hub's front face, hexagonal, 14 tall.
    for (int k = 0; k < 4; ++k) {
        double a = 3.141592653589793 / 4 + k * 3.141592653589793 / 2;
        Frame f = frameAlong({26 * std::cos(a), 70, 26 * std::sin(a)}, 1);
        addPart(m, lathe(f, {{{0, 0}, {8, 0}, {8, 19}, {0, 19}}}, 6, a));
    }
    for (int side = -1; side <= 1; side += 2) {
        // Strut from the hub to the pod, tapering.
        double x0 = side * 45.0, x1 = side * 128.0;
        std::array<P3, 8> c = {P3{x0, -14, -16}, P3{x1, -10, -11}, P3{x1, 10, -11}, P3{x0, 14, -16},
                               P3{x0, -14, 16},  P3{x1, -10, 11},  P3{x1, 10, 11},  P3{x0, 14, 16}};
        addPart(m, hexahedron(c));
        // Pod along x: a nose cone, a body and an exhaust, 10 sides.
        Frame f = frameAlong({0, 0, 0}, 0);
        std::vector<std::array<double, 2>> profile = {
            {0, 108}, {26, 112}, {44, 130}, {44, 168}, {34, 185}, {0, 180}};
        if (side < 0)
            for (auto& q : profile)
                q[1] = -q[1];
        addPart(m, lathe(f, profile, 10));
        addPart(m, torus(frameAlong({side * 146.0, 0, 0}, 0), 47, 6, 10, 4));
    }
    weldModel(m);
    splitToVertexCount(m, 418);
    return m;
}

// C: a walled court standing on z = 0: four arcaded walls of four arches,
// square towers with pyramid roofs on the corners and astride the middle of
// every wall, a plinth in the middle carrying an octagonal tower with a spire
// and a ball that touches the spire's tip in one vertex. Walls of four holes
// each (genus 4), ten parts of sphere type and the ball with its pinch:
// 4 * (-6) + 10 * 2 + 2 - 1 = -3.
inline Model modelC() {
    Model m;
    const double pi = 3.141592653589793;
    const double half = 300, wallHeight = 120, thickness = 22;
    for (int w = 0; w < 4; ++w) {
        Face2 face;
        archBays(face, 4, 2 * half / 4, wallHeight, 14, 62, 40, 8);
        // Walls run along x at y = -half, +half and along y at x = -half, +half.
        Frame f;
        if (w < 2) {
            double y = w == 0 ? -half - thickness / 2 : half - thickness / 2;
            f = {{-half, y, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
        } else {
            double x = w == 2 ? -half - thickness / 2 : half - thickness / 2;
            f = {{x, -half, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        }
        addPart(m, extrude(face, f, thickness));
    }
    for (int k = 0; k < 4; ++k) {
        double x = (k & 1) ? half : -half, y = (k & 2) ? half : -half;
        double r = 46 * std::sqrt(2.0);
        addPart(m, lathe(frameAlong({x, y, 0}, 2),
                         {{{0, 0}, {r, 0}, {r, 150}, {r * 1.16, 158}, {r * 1.16, 168}, {0, 222}}}, 4, pi / 4));
        // Gate towers, lower and slimmer, over the middle pier of each wall.
        double gx = k < 2 ? 0.0 : (k == 2 ? -half : half), gy = k < 2 ? (k == 0 ? -half : half) : 0.0;
        double g = 30 * std::sqrt(2.0);
        addPart(m, lathe(frameAlong({gx, gy, 0}, 2),
                         {{{0, 0}, {g, 0}, {g, 132}, {g * 1.2, 138}, {g * 1.2, 146}, {0, 186}}}, 4, pi / 4));
    }
    // Plinth, tower, spire and the ball on its tip.
    addPart(m, box({-110, -110, 0}, {110, 110, 18}));
    double tip = 292;
    addPart(m, lathe(frameAlong({0, 0, 0}, 2),
                     {{{0, 6}, {64, 6}, {64, 150}, {72, 158}, {72, 168}, {50, 176}, {50, 224}, {56, 230},
                       {0, tip}}},
                     8, pi / 8));
    std::vector<std::array<double, 2>> ball;
    const double ballRadius = 20;
    for (int k = 0; k <= 6; ++k) {
        double a = -pi / 2 + pi * k / 6;
        ball.push_back({k == 0 || k == 6 ? 0.0 : ballRadius * std::cos(a), tip + ballRadius + ballRadius * std::sin(a)});
    }
    ball.front()[1] = tip;
    addPart(m, lathe(frameAlong({0, 0, 0}, 2), ball, 8));
    weldModel(m);
    splitToVertexCount(m, 1747);
    return m;
}

// D: a small ship, nose along +x, delta wings spanning y, a fin on top; one
// closed skin lofted through 14 cross-sections of 18 points between a nose
// tip and a recessed exhaust.
inline Model modelD() {
    const double pi = 3.141592653589793;
    const int stations = 14;
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    Part p;
    std::vector<std::vector<int>> rings;
    double noseX = 3.75, tailX = -3.7;
    int nose = p.vertex({noseX, 0, -0.05});
    for (int i = 0; i < stations; ++i) {
        double t = (i + 1.0) / stations; // 0 at the nose ... 1 at the tail
        double x = lerp(noseX, tailX, t);
        double fy = 0.62 * std::pow(std::min(1.0, t / 0.45), 0.6) - 0.08 * std::max(0.0, t - 0.8) / 0.2;
        double fz = 0.42 * std::pow(std::min(1.0, t / 0.5), 0.7);
        double zc = -0.05 + 0.12 * t; // the spine rises a little to the rear
        double span = t < 0.3 ? fy : lerp(fy, 2.64, std::pow((t - 0.3) / 0.7, 0.9));
        if (i == stations - 1)
            span = 2.35; // trailing edge cut back at the tips
        double fin = t < 0.55 ? 0.0 : 0.75 * (t - 0.55) / 0.45;
        // The cockpit canopy: a bulge on the spine ahead of the fin.
        double canopy = 0.38 * std::exp(-((t - 0.32) / 0.14) * ((t - 0.32) / 0.14));
        // The engine block: the body swells towards the tail.
        double engine = 0.12 * std::max(0.0, (t - 0.6) / 0.4);
        fy += engine;
        fz += engine * 0.8;
        double wing = 0.07;
        double finWidth = 0.06;
        // Where the wing has not grown out yet its points lie on the body.
        double grown = std::min(1.0, (span - fy) / 0.3);
        double wy = lerp(fy * std::cos(9 * pi / 180), 0.5 * (span + fy), grown);
        double wz = lerp(fz * std::sin(9 * pi / 180), wing, grown);
        std::vector<std::array<double, 2>> c = {
            {span, 0},
            {wy, wz},
            {fy * std::cos(20 * pi / 180), fz * std::sin(20 * pi / 180) + wing * 0.5},
            {fy * std::cos(55 * pi / 180), fz * std::sin(55 * pi / 180) + canopy * 0.45},
            {finWidth + canopy * 0.3, fz * 0.96 + canopy * 0.9},
            {0, fz + fin + canopy},
            {-finWidth - canopy * 0.3, fz * 0.96 + canopy * 0.9},
            {-fy * std::cos(55 * pi / 180), fz * std::sin(55 * pi / 180) + canopy * 0.45},
            {-fy * std::cos(20 * pi / 180), fz * std::sin(20 * pi / 180) + wing * 0.5},
            {-wy, wz},
            {-span, 0},
            {-wy, -wz},
            {-fy * std::cos(20 * pi / 180), -fz * std::sin(20 * pi / 180) - wing * 0.5},
            {-fy * std::cos(60 * pi / 180), -fz * 0.8 * std::sin(60 * pi / 180)},
            {0, -fz * 0.8},
            {fy * std::cos(60 * pi / 180), -fz * 0.8 * std::sin(60 * pi / 180)},
            {fy * std::cos(20 * pi / 180), -fz * std::sin(20 * pi / 180) - wing * 0.5},
            {wy, -wz},
        };
        std::vector<int> ring;
        for (auto& q : c)
            ring.push_back(p.vertex({x, q[0], zc + q[1]}));
        rings.push_back(ring);
    }
    int exhaust = p.vertex({tailX + 0.35, 0, -0.05 + 0.12});
    int n = static_cast<int>(rings.front().size());
    for (int j = 0; j < n; ++j) {
        int k = (j + 1) % n;
        p.tri(nose, rings.front()[j], rings.front()[k]);
        for (size_t i = 0; i + 1 < rings.size(); ++i)
            p.quad(rings[i][j], rings[i + 1][j], rings[i + 1][k], rings[i][k]);
        p.tri(exhaust, rings.back()[k], rings.back()[j]);
    }
    Model m;
    addPart(m, p);
    splitToVertexCount(m, 265);
    return m;
}

// E: a stylised head, face to +y, crown up (+z): a geodesic sphere of
// frequency 5, refined by edge splits (more on the face), pushed out to a
// head-shaped radius.
inline P3 headPoint(P3 d) {
    // Features as bumps in longitude (0 = straight ahead, +y) and latitude.
    double lon = std::atan2(d.x, d.y), lat = std::asin(std::max(-1.0, std::min(1.0, d.z)));
    auto bump = [&](double lon0, double lat0, double sLon, double sLat) {
        double a = (lon - lon0) / sLon, b = (lat - lat0) / sLat;
        return std::exp(-(a * a + b * b));
    };
    // Skull: a rounded box of an ellipsoid, the back a little longer; the
    // halves blend smoothly (a jump in the radius would split edges forever).
    double front = 0.5 + 0.5 * std::tanh(3 * d.y), up = 0.5 + 0.5 * std::tanh(3 * d.z);
    double ax = 0.64, ay = 0.84 - 0.10 * front, az = 0.9 + 0.08 * up;
    const double p = 2.4;
    double r = 1 / std::pow(std::pow(std::fabs(d.x / ax), p) + std::pow(std::fabs(d.y / ay), p) +
                                std::pow(std::fabs(d.z / az), p),
                            1 / p);
    r += 0.24 * bump(0, -0.06, 0.13, 0.18);  // nose
    r += 0.08 * bump(0, 0.16, 0.09, 0.10);   // its bridge
    for (double side : {-1.0, 1.0}) {
        r -= 0.11 * bump(side * 0.36, 0.13, 0.17, 0.12); // eye sockets
        r += 0.06 * bump(side * 0.34, 0.30, 0.24, 0.08); // brows
        r += 0.06 * bump(side * 0.58, -0.08, 0.16, 0.12); // cheekbones
        r += 0.13 * bump(side * 1.62, 0.02, 0.11, 0.2);  // ears
        r -= 0.05 * bump(side * 0.62, -0.42, 0.2, 0.16); // hollow cheeks
    }
    r += 0.07 * bump(0, -0.36, 0.2, 0.07);   // lips
    r -= 0.03 * bump(0, -0.47, 0.16, 0.05);  // under the lip
    r += 0.10 * bump(0, -0.66, 0.2, 0.13);   // chin
    // Neck: the lower back is drawn in to a short stump.
    if (d.z < -0.5)
        r *= 1 - 0.34 * std::min(1.0, (-d.z - 0.5) / 0.3) * (d.y < 0.3 ? 1.0 : 0.55);
    return d * r;
}

inline Model modelE() {
    const int frequency = 5;
    const double pi = 3.141592653589793;
    // Icosahedron with a vertex up.
    std::vector<P3> ico;
    ico.push_back({0, 0, 1});
    double z = 1 / std::sqrt(5.0), r = 2 / std::sqrt(5.0);
    for (int k = 0; k < 5; ++k)
        ico.push_back({r * std::cos(2 * pi * k / 5 + pi / 2), r * std::sin(2 * pi * k / 5 + pi / 2), z});
    for (int k = 0; k < 5; ++k)
        ico.push_back({r * std::cos(2 * pi * k / 5 + pi / 2 + pi / 5), r * std::sin(2 * pi * k / 5 + pi / 2 + pi / 5), -z});
    ico.push_back({0, 0, -1});
    std::vector<Tri> faces;
    for (int k = 0; k < 5; ++k) {
        int u = 1 + k, u2 = 1 + (k + 1) % 5, l = 6 + k, l2 = 6 + (k + 1) % 5;
        faces.push_back({0, u, u2});
        faces.push_back({u, l, u2});
        faces.push_back({u2, l, l2});
        faces.push_back({11, l2, l});
    }
    // Points by their integer weights on the icosahedron's corners, so that a
    // point on a shared edge is made once.
    std::map<std::vector<std::pair<int, int>>, int> index;
    std::vector<P3> directions;
    auto point = [&](std::vector<std::pair<int, int>> w) {
        std::vector<std::pair<int, int>> key;
        for (auto& q : w)
            if (q.second)
                key.push_back(q);
        std::sort(key.begin(), key.end());
        auto it = index.find(key);
        if (it != index.end())
            return it->second;
        P3 s{0, 0, 0};
        for (auto& q : key)
            s = s + ico[q.first] * (static_cast<double>(q.second) / frequency);
        directions.push_back(unit(s));
        index.emplace(key, static_cast<int>(directions.size()) - 1);
        return static_cast<int>(directions.size()) - 1;
    };
    Model m;
    for (const Tri& f : faces) {
        auto grid = [&](int i, int j) { // i steps to b, j steps to c
            return point({{f.a, frequency - i - j}, {f.b, i}, {f.c, j}});
        };
        for (int i = 0; i < frequency; ++i)
            for (int j = 0; i + j < frequency; ++j) {
                m.t.push_back({grid(i, j), grid(i + 1, j), grid(i, j + 1)});
                if (i + j + 2 <= frequency)
                    m.t.push_back({grid(i + 1, j), grid(i + 1, j + 1), grid(i, j + 1)});
            }
    }
    // Refined on the sphere, where a split halves its edge; edges facing
    // forward count up to two and a half times, so the face gets the detail.
    m.v = directions;
    if (signedVolume(m) < 0)
        for (Tri& t : m.t)
            std::swap(t.b, t.c);
    splitToVertexCount(
        m, 564, [&](P3 a, P3 b) { return 1.0 + ((a.y + b.y) > 0 ? 1.5 * std::min(1.0, (a.y + b.y) / 1.2) : 0.0); },
        [&](int a, int b) { return unit(m.v[a] + m.v[b]); });
    for (P3& v : m.v)
        v = headPoint(v) * 170.0;
    return m;
}

// ---- Writing -------------------------------------------------------------------------

inline std::vector<double> keyNone(const Model& m) { return std::vector<double>(m.t.size(), 0.0); }

// Face centre heights, for the structure that goes up from the ground.
inline std::vector<double> keyHeight(const Model& m) {
    std::vector<double> key;
    for (const Tri& t : m.t)
        key.push_back((m.v[t.a].z + m.v[t.b].z + m.v[t.c].z) / 3.0);
    return key;
}

inline Packed makePacked(char name) {
    const Target& target = targets[name - 'A'];
    switch (name) {
    case 'A': { Model m = modelA(); return pack(m, target, keyNone(m), 1e300); }
    case 'B': { Model m = modelB(); return pack(m, target, keyNone(m), 1e300); }
    case 'C': { Model m = modelC(); return pack(m, target, keyHeight(m), 30.0); }
    case 'D': { Model m = modelD(); return pack(m, target, keyNone(m), 1e300); }
    case 'E': { Model m = modelE(); return pack(m, target, keyNone(m), 1e300); }
    }
    return {{}, "no such mesh"};
}

// Writes a.bin ... e.bin into dir; false (with a line on stderr) on any
// failure.
inline bool writeAllMeshes(const std::string& dir) {
    bool ok = true;
    for (char name = 'A'; name <= 'E'; ++name) {
        Packed packed = makePacked(name);
        if (!packed.error.empty()) {
            std::fprintf(stderr, "make_meshes: mesh %c: %s\n", name, packed.error.c_str());
            ok = false;
            continue;
        }
        std::string path = dir + "/" + static_cast<char>(name - 'A' + 'a') + ".bin";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(packed.bytes.data(), 1, packed.bytes.size(), file) != packed.bytes.size()) {
            std::fprintf(stderr, "make_meshes: cannot write %s\n", path.c_str());
            ok = false;
        }
        if (file && std::fclose(file) != 0)
            ok = false;
    }
    return ok;
}

} // namespace meshmaker
