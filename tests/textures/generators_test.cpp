// The pattern generators: values at the points that pin them down, random
// draws and progress steps per call.
#include "core/state.h"
#include "textures/generators.h"
#include "textures/texture_store.h"
#include "show/test_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
int stepsTaken = 0;
void countStep() { ++stepsTaken; }

struct GeneratorFixture : ::testing::Test {
    std::unique_ptr<WorkImage> image = std::make_unique<WorkImage>();
    void SetUp() override {
        setTextureProgressStep(countStep);
        stepsTaken = 0;
        image->width = image->height = workImageSize;
        std::memset(image->pixels, 0, sizeof image->pixels);
        seedRandom(54);
    }
    uint8_t at(int x, int y, int c = 0) const { return image->pixels[(y * workImageSize + x) * 4 + c]; }
};

// The start-up draws made before the textures: the first mesh's jitter and
// the particle set-up.
constexpr int earlierDraws = 162 + 24060 + 20004;
} // namespace

TEST_F(GeneratorFixture, DrawsAndStepsPerCall) {
    struct Row {
        const char* name;
        void (*call)(WorkImage&, ChannelMask);
        uint64_t draws;
        int steps;
    };
    const Row rows[] = {
        {"valueNoise 25", [](WorkImage& i, ChannelMask m) { valueNoise(i, m, 25); }, 625, 0},
        {"valueNoise 1", [](WorkImage& i, ChannelMask m) { valueNoise(i, m, 1); }, 1, 0},
        {"cellsScreen 20", [](WorkImage& i, ChannelMask m) { cellsScreen(i, m, 20, 256.0f); }, 40, 1},
        {"cellsScreen 0 clamps to 1", [](WorkImage& i, ChannelMask m) { cellsScreen(i, m, 0, 5.0f); }, 2, 1},
        {"cellsScreen 900 clamps to 512",
         [](WorkImage& i, ChannelMask m) { cellsScreen(i, m, 900, 5.0f); }, 1024, 1},
        {"cellsNearest 100", [](WorkImage& i, ChannelMask m) { cellsNearest(i, m, 100, 60.0f); }, 200, 1},
        {"rays", [](WorkImage& i, ChannelMask m) { rays(i, m, 2, 0.0f, 256.0f, 0.0f); }, 0, 0},
        {"radialFalloff", [](WorkImage& i, ChannelMask m) { radialFalloff(i, m, 8.0f, 127.0f, 2.0f); }, 0, 0},
        {"dome", [](WorkImage& i, ChannelMask m) { dome(i, m); }, 0, 0},
        {"fill", [](WorkImage& i, ChannelMask m) { fill(i, m, 0xFFFFFFFF); }, 0, 0},
    };
    for (const Row& row : rows) {
        seedRandom(54);
        stepsTaken = 0;
        row.call(*image, 15);
        EXPECT_EQ(randomDraws(), row.draws) << row.name;
        EXPECT_EQ(stepsTaken, row.steps) << row.name;
        // Mask 0 writes and draws nothing; the cell generators still step.
        seedRandom(54);
        stepsTaken = 0;
        std::memset(image->pixels, 0x33, sizeof image->pixels);
        row.call(*image, 0);
        EXPECT_EQ(randomDraws(), 0u) << row.name;
        EXPECT_EQ(stepsTaken, row.steps) << row.name;
        EXPECT_EQ(at(100, 100), 0x33) << row.name;
    }
}

TEST_F(GeneratorFixture, ValueNoiseTexelZeroIsTheFirstLatticeValue) {
    // After the earlier start-up draws, the first lattice value is the
    // 44,227th value of the sequence.
    for (int i = 0; i < earlierDraws; ++i)
        randomNext();
    uint32_t stateBefore = randomState();
    valueNoise(*image, 15, 25);
    seedRandom(54);
    for (int i = 0; i < earlierDraws; ++i)
        randomNext();
    ASSERT_EQ(randomState(), stateBefore);
    std::vector<int32_t> lattice(625);
    for (int32_t& v : lattice)
        v = randomBelow(256);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(at(0, 0, c), lattice[0]);

    // Elsewhere: rows select the lattice row (i), columns the column (j),
    // with cosine weights and wrap-around at the last cell.
    auto expected = [&](int x, int y) {
        const float pi = 3.14159274f;
        int gx = x * 25 / 512, gy = y * 25 / 512;
        float fx = static_cast<float>(x * 25) / 512.0f - gx, fy = static_cast<float>(y * 25) / 512.0f - gy;
        float ax = 0.5f + 0.5f * std::cos(pi * fx), bx = 0.5f - 0.5f * std::cos(pi * fx);
        float ay = 0.5f + 0.5f * std::cos(pi * fy), by = 0.5f - 0.5f * std::cos(pi * fy);
        auto L = [&](int i, int j) { return static_cast<float>(lattice[(i % 25) * 25 + j % 25]); };
        return nearestInt(L(gy, gx) * ax * ay + L(gy, gx + 1) * bx * ay + L(gy + 1, gx) * ax * by +
                          L(gy + 1, gx + 1) * bx * by);
    };
    for (auto [x, y] : {std::pair{300, 77}, {21, 0}, {0, 21}, {511, 511}, {510, 3}})
        EXPECT_EQ(at(x, y), expected(x, y)) << x << "," << y;
    // The cell of texel (0, 21) starts at lattice row 1: its value leans on
    // L[1][0], not L[0][1].
    EXPECT_NEAR(at(0, 21), lattice[25], std::abs(lattice[25] - lattice[0]) * 0.01 + 1);
}

TEST_F(GeneratorFixture, CellsAtFeaturePointsAndInEmptySpace) {
    // The first point, as cellsNearest will draw it.
    int32_t px = randomBelow(512), py = randomBelow(512);
    seedRandom(54);
    cellsNearest(*image, 15, 1, 60.0f);
    EXPECT_EQ(at(px, py), 0);
    // 60 away on one axis: squared distance r^2 maps to 255.
    EXPECT_EQ(at((px + 60) & 511, py), 255);
    EXPECT_EQ(at((px + 59) & 511, py), nearestInt(59.0f * 59.0f * (255.0f / 3600.0f)));
    // The torus: 300 texels to the right is 212 to the left.
    EXPECT_EQ(at((px + 300) & 511, py), 255);
    // Far from the only point the screen of 255 and 255 is 255.
    seedRandom(54);
    cellsScreen(*image, 15, 1, 10.0f);
    EXPECT_EQ(at((px + 256) & 511, (py + 256) & 511), 255);
    EXPECT_EQ(at(px, py, 3), 255); // a lone point: nearest 0, second 255, screened to 255
}

TEST_F(GeneratorFixture, CellTestsAtTheRadiusAndTheSquaredLimit) {
    int32_t px = randomBelow(512), py = randomBelow(512);
    // Radius 10.5: limit = nearestInt(111.25) = 111, scale = 255 / 110.25.
    struct Row {
        int dx, dy;
        int value;
    };
    const Row rows[] = {
        {10, 3, nearestInt(109.0f * (255.0f / 110.25f))}, // d = 109 within the limit
        {10, 4, 255},                                      // d = 116 beyond it
        {11, 0, 255},                                      // beyond the radius on one axis
        {0, 10, nearestInt(100.0f * (255.0f / 110.25f))},
    };
    seedRandom(54);
    cellsNearest(*image, 1, 1, 10.5f);
    for (const Row& r : rows)
        EXPECT_EQ(at((px + r.dx) & 511, (py + r.dy) & 511), r.value) << r.dx << "," << r.dy;
    // With a whole radius the point at exactly r on one axis passes every
    // test (<=) and lands on 255 itself, r - 1 just below it.
    seedRandom(54);
    cellsNearest(*image, 1, 1, 8.0f);
    EXPECT_EQ(at((px + 8) & 511, py), 255);
    EXPECT_EQ(at((px + 7) & 511, py), nearestInt(49.0f * (255.0f / 64.0f)));
}

TEST_F(GeneratorFixture, CellsScreenCombinesTheTwoNearest) {
    // Two points; at the first one near = 0 and second = the scaled distance
    // to the other, so the value is second itself.
    int32_t p0x = randomBelow(512), p0y = randomBelow(512);
    int32_t p1x = randomBelow(512), p1y = randomBelow(512);
    seedRandom(54);
    cellsScreen(*image, 15, 2, 600.0f);
    auto torus = [](int32_t a, int32_t b) {
        int32_t d = std::abs(a - b);
        return d >= 256 ? 512 - d : d;
    };
    int32_t d = torus(p0x, p1x) * torus(p0x, p1x) + torus(p0y, p1y) * torus(p0y, p1y);
    int32_t second = nearestInt(static_cast<float>(d) * (255.0f / (600.0f * 600.0f)));
    EXPECT_EQ(at(p0x, p0y), second);
}

TEST_F(GeneratorFixture, RaysLobesAndZeros) {
    rays(*image, 15, 2, 0.0f, 256.0f, 0.0f);
    // Beyond the outer radius, along both axes and on the diagonals: 0.
    for (auto [x, y] : {std::pair{0, 0}, {511, 511}, {0, 511}, {255, 100}, {100, 255}, {400, 400}})
        EXPECT_EQ(at(x, y), 0) << x << "," << y;
    // Next to the centre the ring profile is near 0.
    EXPECT_LE(at(255, 255), 5);
    // Peaks where the angle is -pi/8 (and 3 pi/8) off the y axis and t^2 = 1/2.
    const float r = 256.0f * (1.0f - std::sqrt(0.5f));
    int x = static_cast<int>(std::lround(255.5 - r * std::sin(3.14159265 / 8)));
    int y = static_cast<int>(std::lround(255.5 + r * std::cos(3.14159265 / 8)));
    EXPECT_GE(at(x, y), 240);
    // Four lobes around a circle through the peaks: count the dark-to-bright
    // edges all the way round.
    auto bright = [&](int i) {
        double angle = i * 3.14159265358979 / 360;
        int cx = static_cast<int>(std::lround(255.5 + r * std::cos(angle)));
        int cy = static_cast<int>(std::lround(255.5 + r * std::sin(angle)));
        return at(cx, cy) > 128;
    };
    int lobes = 0;
    for (int i = 0; i < 720; ++i)
        lobes += bright(i) && !bright((i + 719) % 720);
    EXPECT_EQ(lobes, 4);
}

TEST_F(GeneratorFixture, FalloffDomeAndFill) {
    radialFalloff(*image, 15, 8.0f, 127.0f, 2.0f);
    struct Row {
        int x, y, value;
    };
    const Row falloff[] = {
        {255, 255, 255}, {262, 255, 255}, {255, 249, 255}, // within 8 of the centre
        {383, 255, 0},   {0, 0, 0},       {255, 511, 0},   // beyond 127
        {323, 256, 64},                                    // t = 1/2 gives 255 / 4
    };
    for (const Row& r : falloff)
        EXPECT_EQ(at(r.x, r.y), r.value) << r.x << "," << r.y;

    dome(*image, 15);
    const Row domeRows[] = {
        {0, 0, 0}, {511, 0, 0}, {0, 511, 0}, {511, 511, 0},             // corners
        {255, 255, 255}, {256, 256, 255}, {255, 256, 255}, {256, 255, 255}, // next to the centre
        {383, 255, 191},                                                // u about 1/2
        {0, 255, 0},                                                    // the edge of the disc
    };
    for (const Row& r : domeRows)
        EXPECT_EQ(at(r.x, r.y), r.value) << r.x << "," << r.y;

    std::memset(image->pixels, 7, sizeof image->pixels);
    fill(*image, 5, 0x00FB2010);
    EXPECT_EQ(at(9, 9, 0), 0x10);
    EXPECT_EQ(at(9, 9, 1), 7);
    EXPECT_EQ(at(9, 9, 2), 0xFB);
    EXPECT_EQ(at(9, 9, 3), 7);
}

TEST_F(GeneratorFixture, CellGeneratorsMatchATexelByTexelReference) {
    // The reference tests every point at every texel, in order, exactly as
    // the pattern is defined; odd sizes exercise the torus fold.
    struct Row {
        int32_t width, height, count;
        float radius;
    };
    const Row rows[] = {{512, 512, 20, 256.0f}, {512, 512, 100, 60.0f}, {63, 61, 9, 12.5f},
                        {64, 64, 30, 3.0f},     {33, 32, 5, 100.0f},    {512, 512, 40, 0.75f}};
    for (const Row& r : rows)
        for (bool screen : {true, false}) {
            image->width = r.width;
            image->height = r.height;
            seedRandom(54);
            std::vector<int32_t> px(r.count), py(r.count);
            for (int32_t i = 0; i < r.count; ++i) {
                px[i] = randomBelow(r.width);
                py[i] = randomBelow(r.height);
            }
            seedRandom(54);
            if (screen)
                cellsScreen(*image, 15, r.count, r.radius);
            else
                cellsNearest(*image, 15, r.count, r.radius);
            const int32_t limit = nearestInt(r.radius * r.radius + 1.0f);
            const float scale = 255.0f / (r.radius * r.radius);
            int mismatches = 0;
            for (int32_t y = 0; y < r.height; ++y)
                for (int32_t x = 0; x < r.width; ++x) {
                    int32_t nearest = 255, second = 255;
                    for (int32_t i = 0; i < r.count; ++i) {
                        int32_t dy = std::abs(y - py[i]);
                        if (dy >= r.height / 2)
                            dy = r.height - dy;
                        if (!(dy <= r.radius))
                            continue;
                        int32_t dx = std::abs(x - px[i]);
                        if (dx >= r.width / 2)
                            dx = r.width - dx;
                        if (!(dx <= r.radius))
                            continue;
                        int32_t d = dx * dx + dy * dy;
                        if (d > limit)
                            continue;
                        float v = static_cast<float>(d) * scale;
                        if (v < nearest) {
                            second = nearest;
                            nearest = nearestInt(v);
                        } else if (v < second) {
                            second = nearestInt(v);
                        }
                    }
                    int32_t value = screen ? nearest + second - nearest * second / 255 : nearest;
                    mismatches += at(x, y, 2) != std::clamp(value, 0, 255);
                }
            EXPECT_EQ(mismatches, 0) << r.width << "x" << r.height << " count " << r.count << " radius " << r.radius
                                     << (screen ? " screen" : " nearest");
        }
}
