// Pattern generators.
//
//  - valueNoise
//  - cell patterns (cellsScreen, cellsNearest)
//  - radial patterns (rays, radialFalloff, dome)
//  - fill
//
// Single-precision arithmetic throughout, with the single-precision pi;
// bytes go through nearestInt (ties to even).
#include "textures/generators.h"

#include "core/maths.h"
#include "core/state.h"
#include "textures/image_ops.h"
#include "textures/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace imageops;

namespace {
constexpr float pi = 3.14159274f; // 0x40490FDB
constexpr int32_t maxLatticeCells = 513;
constexpr int32_t maxFeaturePoints = 512;

// Fills every texel's selected channels with value(x, y), rows in parallel.
template <typename F>
void generate(WorkImage& image, ChannelMask mask, F value) {
    parallelRows(image.height, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                writeMasked(texel(image, x, y), mask, value(x, y));
    });
}

// The radial profile: 1 at the inner radius, 0 at the outer, clamped. Equal
// radii make a hard edge rather than a division by zero.
float radialT(float r, float inner, float outer) {
    if (outer == inner)
        return r <= inner ? 1.0f : 0.0f;
    float t = 1.0f - (r - inner) / (outer - inner);
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

struct FeaturePoints {
    int32_t count = 0;
    int32_t px[maxFeaturePoints];
    int32_t py[maxFeaturePoints];
};

// The shared start of both cell generators: progress step, clamping and the
// draws (x then y per point). False when the mask or image says "nothing".
bool drawFeaturePoints(WorkImage& image, ChannelMask mask, int32_t count, FeaturePoints& points) {
    textureProgressStep();
    if ((mask & channelBits) == 0 || !validSize(image))
        return false;
    points.count = count < 1 ? 1 : count > maxFeaturePoints ? maxFeaturePoints : count;
    for (int32_t i = 0; i < points.count; ++i) {
        points.px[i] = randomBelow(image.width);
        points.py[i] = randomBelow(image.height);
    }
    return true;
}

// Nearest integer, ties to even, of 0 <= v < 2^23: adding and taking away
// 2^23 leaves exactly the rounded value in single precision. The cell
// generators round only values below 255.
inline int32_t roundSmall(float v) { return static_cast<int32_t>((v + 8388608.0f) - 8388608.0f); }

// One row at a time: every point that passes the row test (in order) visits
// the texels of the row that pass its column and squared-distance tests
// (all <=) with its scaled squared distance v; update(x, v) folds it into
// that texel's state, value(x) then gives the texel's byte. Only the columns
// within the radius of a point are visited, which gives the same visits as
// testing every column, in the same order per texel.
template <typename Row>
void cellRows(WorkImage& image, ChannelMask mask, const FeaturePoints& points, float radius) {
    // Squared distances are at most 2 x 256^2 here; a huge radius only needs
    // a limit that lets every one through.
    const float limitF = radius * radius + 1.0f;
    const int32_t limit = limitF < 1.0e9f ? nearestInt(limitF) : 1000000000;
    const float scale = 255.0f / (radius * radius);
    const int32_t w = image.width, h = image.height;
    // Columns a point can reach: its torus distance is at most the folded
    // distance tested below, so |k| <= floor(radius) holds them all.
    const int32_t reach = radius >= static_cast<float>(w) ? w : static_cast<int32_t>(std::floor(radius));
    const bool everyColumn = reach < 0 ? false : 2 * reach + 1 >= w;
    parallelRows(h, [&, limit, scale, w, h, reach, everyColumn](int32_t begin, int32_t end) {
        Row row(w);
        for (int32_t y = begin; y < end; ++y) {
            row.clear();
            for (int32_t i = 0; i < points.count; ++i) {
                int32_t dy = std::abs(y - points.py[i]);
                if (dy >= h / 2)
                    dy = h - dy;
                if (!(static_cast<float>(dy) <= radius))
                    continue;
                const int32_t dy2 = dy * dy, px = points.px[i];
                auto visit = [&](int32_t x) {
                    int32_t dx = std::abs(x - px);
                    if (dx >= w / 2)
                        dx = w - dx;
                    if (!(static_cast<float>(dx) <= radius))
                        return;
                    int32_t d = dx * dx + dy2;
                    if (d > limit)
                        return;
                    row.update(x, static_cast<float>(d) * scale);
                };
                if (everyColumn) {
                    for (int32_t x = 0; x < w; ++x)
                        visit(x);
                } else {
                    for (int32_t k = -reach; k <= reach; ++k)
                        visit(((px + k) % w + w) % w);
                }
            }
            for (int32_t x = 0; x < w; ++x)
                writeMasked(texel(image, x, y), mask, row.value(x));
        }
    });
}

// The nearest and second-nearest distance of every texel of a row, combined
// like a screen blend.
struct ScreenRow {
    std::vector<int32_t> nearest, second;
    explicit ScreenRow(int32_t w) : nearest(w), second(w) {}
    void clear() {
        std::fill(nearest.begin(), nearest.end(), 255);
        std::fill(second.begin(), second.end(), 255);
    }
    void update(int32_t x, float v) {
        if (v < static_cast<float>(nearest[x])) {
            second[x] = nearest[x];
            nearest[x] = roundSmall(v);
        } else if (v < static_cast<float>(second[x])) {
            second[x] = roundSmall(v);
        }
    }
    uint8_t value(int32_t x) const {
        return clampByte(nearest[x] + second[x] - (nearest[x] * second[x]) / 255);
    }
};

struct NearestRow {
    std::vector<int32_t> nearest;
    explicit NearestRow(int32_t w) : nearest(w) {}
    void clear() { std::fill(nearest.begin(), nearest.end(), 255); }
    void update(int32_t x, float v) {
        if (v < static_cast<float>(nearest[x]))
            nearest[x] = roundSmall(v);
    }
    uint8_t value(int32_t x) const { return clampByte(nearest[x]); }
};
} // namespace

void valueNoise(WorkImage& image, ChannelMask mask, int32_t cells) {
    if ((mask & channelBits) == 0 || !validSize(image))
        return;
    const int32_t n = cells < 1 ? 1 : cells > maxLatticeCells ? maxLatticeCells : cells;
    std::vector<uint8_t> lattice(static_cast<size_t>(n) * n);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            lattice[static_cast<size_t>(i) * n + j] = static_cast<uint8_t>(randomBelow(256));

    // Lattice cell and cosine weights of each column and each row.
    struct Axis {
        int32_t g, g1;
        float a, b;
    };
    auto axis = [n](int32_t v, int32_t size) {
        Axis e;
        e.g = (v * n) / size;
        e.g1 = (e.g + 1) % n;
        float f = static_cast<float>(v * n) / static_cast<float>(size) - static_cast<float>(e.g);
        float c = maths::cos(pi * f);
        e.a = 0.5f + 0.5f * c;
        e.b = 0.5f - 0.5f * c;
        return e;
    };
    std::vector<Axis> columns(image.width), rowsAxis(image.height);
    for (int32_t x = 0; x < image.width; ++x)
        columns[x] = axis(x, image.width);
    for (int32_t y = 0; y < image.height; ++y)
        rowsAxis[y] = axis(y, image.height);

    generate(image, mask, [&](int32_t x, int32_t y) {
        const Axis& cx = columns[x];
        const Axis& cy = rowsAxis[y];
        const uint8_t* row0 = &lattice[static_cast<size_t>(cy.g) * n];
        const uint8_t* row1 = &lattice[static_cast<size_t>(cy.g1) * n];
        float v = static_cast<float>(row0[cx.g]) * cx.a * cy.a + static_cast<float>(row0[cx.g1]) * cx.b * cy.a +
                  static_cast<float>(row1[cx.g]) * cx.a * cy.b + static_cast<float>(row1[cx.g1]) * cx.b * cy.b;
        return static_cast<uint8_t>(nearestInt(v));
    });
}

void cellsScreen(WorkImage& image, ChannelMask mask, int32_t count, float radius) {
    FeaturePoints points;
    if (!drawFeaturePoints(image, mask, count, points))
        return;
    cellRows<ScreenRow>(image, mask, points, radius);
}

void cellsNearest(WorkImage& image, ChannelMask mask, int32_t count, float radius) {
    FeaturePoints points;
    if (!drawFeaturePoints(image, mask, count, points))
        return;
    cellRows<NearestRow>(image, mask, points, radius);
}

void rays(WorkImage& image, ChannelMask mask, int32_t count, float inner, float outer, float phase) {
    if ((mask & channelBits) == 0 || !validSize(image))
        return;
    const float cx = static_cast<float>(image.width - 1) / 2.0f;
    const float cy = static_cast<float>(image.height - 1) / 2.0f;
    const float n = static_cast<float>(count);
    generate(image, mask, [&](int32_t x, int32_t y) {
        float ddx = static_cast<float>(x) - cx, ddy = static_cast<float>(y) - cy;
        float t = radialT(std::sqrt(ddx * ddx + ddy * ddy), inner, outer);
        float ring = maths::sin(pi * (t * t));
        // The one-argument arctangent of the quotient, so the pattern repeats
        // every half turn. On an odd-sized image the centre texel has no
        // angle; it counts as angle 0 there.
        float q = ddx / ddy;
        float a = (std::isnan(q) ? 0.0f : maths::atan(q)) + pi;
        float v = n * a / pi + phase;
        float p = v - static_cast<float>(nearestInt(v - 0.5f));
        float u = 2.0f * (p - 0.5f);
        if (u < 0.0f) {
            u = 0.0f;
        } else {
            float s = maths::sin(pi * u);
            u = (s * s) * (s * s);
        }
        return clampByte(nearestInt(255.0f * ring * u));
    });
}

void radialFalloff(WorkImage& image, ChannelMask mask, float inner, float outer, float exponent) {
    if ((mask & channelBits) == 0 || !validSize(image))
        return;
    const float cx = static_cast<float>(image.width - 1) / 2.0f;
    const float cy = static_cast<float>(image.height - 1) / 2.0f;
    generate(image, mask, [&](int32_t x, int32_t y) {
        float ddx = static_cast<float>(x) - cx, ddy = static_cast<float>(y) - cy;
        float t = radialT(std::sqrt(ddx * ddx + ddy * ddy), inner, outer);
        if (t > 0.0f)
            t = maths::exp(maths::log(t) * exponent);
        return clampByte(nearestInt(255.0f * t));
    });
}

void dome(WorkImage& image, ChannelMask mask) {
    if ((mask & channelBits) == 0 || !validSize(image))
        return;
    const float cx = static_cast<float>(image.width - 1) / 2.0f;
    const float cy = static_cast<float>(image.height - 1) / 2.0f;
    generate(image, mask, [&](int32_t x, int32_t y) {
        // A one-texel axis has its centre at 0; it counts as the middle.
        float u = cx > 0.0f ? (static_cast<float>(x) - cx) / cx : 0.0f;
        float v = cy > 0.0f ? (static_cast<float>(y) - cy) / cy : 0.0f;
        float d = 1.0f - u * u - v * v;
        if (d < 0.0f)
            d = 0.0f;
        return clampByte(nearestInt(255.0f * d));
    });
}

void fill(WorkImage& image, ChannelMask mask, PackedColour colour) {
    if ((mask & channelBits) == 0 || !validSize(image))
        return;
    const uint8_t bytes[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                              static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
    parallelRows(image.height, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                uint8_t* p = texel(image, x, y);
                for (int c = 0; c < 4; ++c)
                    if (mask & (1 << c))
                        p[c] = bytes[c];
            }
    });
}
