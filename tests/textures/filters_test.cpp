// Blur kernels and passes, high-pass, emboss, normalise, colourise, blends.
#include "textures/filters.h"
#include "textures/parallel.h"
#include "textures/texture_store.h"
#include "show/test_hooks.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
int stepsTaken = 0;
void countStep() { ++stepsTaken; }

struct FilterFixture : ::testing::Test {
    std::unique_ptr<WorkImage> a = std::make_unique<WorkImage>();
    std::unique_ptr<WorkImage> b = std::make_unique<WorkImage>();
    void SetUp() override {
        setTextureProgressStep(countStep);
        stepsTaken = 0;
        clear(*a);
        clear(*b);
    }
    static void clear(WorkImage& image, uint8_t value = 0) {
        image.width = image.height = workImageSize;
        std::memset(image.pixels, value, sizeof image.pixels);
    }
};

uint8_t& at(WorkImage& image, int x, int y, int c) { return image.pixels[(y * workImageSize + x) * 4 + c]; }

void fillChannel(WorkImage& image, int c, uint8_t value) {
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            at(image, x, y, c) = value;
}

// A reference pass straight from the arithmetic: acc = 256 src + sum of taps
// 1 ... reach on both sides, div divisor, wrapping with & 511.
uint8_t referenceRowTexel(WorkImage& src, int x, int y, int c, const BlurKernel& k) {
    int32_t acc = 256 * at(src, x, y, c);
    for (int t = 1; t <= k.reach; ++t)
        acc += k.taps[t] * (at(src, (x + t) & 511, y, c) + at(src, (x - t + 512) & 511, y, c));
    return static_cast<uint8_t>(acc / k.divisor);
}
} // namespace

TEST(BlurKernel, MatchesTheTableOfTheSetsSigmas) {
    struct Row {
        float sigma;
        int32_t reach, divisor;
        std::vector<int32_t> firstTaps;
    };
    const Row rows[] = {
        {20.0f, 41, 12826, {256, 256, 255, 253, 251}},
        {13.0f, 27, 8334, {256, 255, 253, 249, 244}},
        {10.0f, 21, 6418, {256, 255, 251, 245, 236}},
        {5.0f, 11, 3210, {256, 251, 236, 214, 186}},
        {3.0f, 7, 1924, {256, 242, 205, 155, 105}},
        {0.8f, 2, 512, {256, 117, 11, 0}},
        {0.7f, 2, 448, {256, 92, 4, 0}},
        {0.5f, 2, 326, {256, 35, 0}},
    };
    for (const Row& row : rows) {
        BlurKernel k = blurKernel(row.sigma);
        EXPECT_EQ(k.reach, row.reach) << row.sigma;
        EXPECT_EQ(k.divisor, row.divisor) << row.sigma;
        for (size_t i = 0; i < row.firstTaps.size(); ++i)
            EXPECT_EQ(k.taps[i], row.firstTaps[i]) << row.sigma << " tap " << i;
    }
    // Sigma 0 is the identity kernel; a huge sigma keeps the reach inside
    // the 129 taps.
    BlurKernel zero = blurKernel(0.0f);
    EXPECT_EQ(zero.reach, 1);
    EXPECT_EQ(zero.divisor, 256);
    EXPECT_EQ(zero.taps[1], 0);
    EXPECT_EQ(blurKernel(1000.0f).reach, 128);
}

TEST_F(FilterFixture, BlurRowsOfOneTexelAndOfAFlatImage) {
    at(*a, 100, 7, 0) = 255;
    blurRows(*a, 1, *a, 0.5f);
    EXPECT_EQ(at(*a, 100, 7, 0), 200);
    EXPECT_EQ(at(*a, 99, 7, 0), 27);
    EXPECT_EQ(at(*a, 101, 7, 0), 27);
    EXPECT_EQ(at(*a, 98, 7, 0), 0);
    EXPECT_EQ(at(*a, 102, 7, 0), 0);
    EXPECT_EQ(at(*a, 100, 6, 0), 0); // rows only
    EXPECT_EQ(stepsTaken, 1);

    // Taps beyond the reach are missing from the sum but not the divisor.
    clear(*b, 255);
    blurRows(*b, 15, *b, 20.0f);
    for (int y : {0, 200, 511})
        for (int x : {0, 300, 511})
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(at(*b, x, y, c), 245) << x << "," << y << "," << c;
}

TEST_F(FilterFixture, BlursWrapAtTheEdges) {
    // A bright column at x = 0 spreads into the right edge; a bright row at
    // y = 0 into the top rows.
    for (int y = 0; y < 512; ++y)
        at(*a, 0, y, 1) = 255;
    blurRows(*b, 2, *a, 3.0f);
    EXPECT_GT(at(*b, 511, 40, 1), 0);
    EXPECT_EQ(at(*b, 511, 40, 1), at(*b, 1, 40, 1));
    EXPECT_EQ(at(*b, 505, 40, 1), at(*b, 7, 40, 1));

    for (int x = 0; x < 512; ++x)
        at(*a, x, 0, 2) = 255;
    blurColumns(*b, 4, *a, 3.0f);
    EXPECT_GT(at(*b, 40, 511, 2), 0);
    EXPECT_EQ(at(*b, 40, 511, 2), at(*b, 40, 1, 2));
}

TEST_F(FilterFixture, BlurMatchesTheReferencePassesInPlaceAndOnlyInSelectedChannels) {
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            for (int c = 0; c < 4; ++c)
                at(*a, x, y, c) = static_cast<uint8_t>((x * 131 + y * 71 + c * 37 + (x * y) % 97) & 255);
    std::memcpy(b->pixels, a->pixels, sizeof a->pixels);
    const BlurKernel k = blurKernel(5.0f);
    // Columns then rows, by hand.
    auto columns = std::make_unique<WorkImage>();
    std::memcpy(columns->pixels, a->pixels, sizeof a->pixels);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            int32_t acc = 256 * at(*a, x, y, 0);
            for (int t = 1; t <= k.reach; ++t)
                acc += k.taps[t] * (at(*a, x, (y + t) & 511, 0) + at(*a, x, (y - t + 512) & 511, 0));
            at(*columns, x, y, 0) = static_cast<uint8_t>(acc / k.divisor);
        }
    blur(*b, 1, *b, 5.0f); // red only, in place
    EXPECT_EQ(stepsTaken, 2);
    for (int y = 0; y < 512; y += 3)
        for (int x = 0; x < 512; x += 5) {
            ASSERT_EQ(at(*b, x, y, 0), referenceRowTexel(*columns, x, y, 0, k)) << x << "," << y;
            for (int c = 1; c < 4; ++c)
                ASSERT_EQ(at(*b, x, y, c), at(*a, x, y, c));
        }
}

TEST_F(FilterFixture, ThreadCountDoesNotChangeTheResult) {
    for (int i = 0; i < 512 * 512 * 4; ++i)
        a->pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    std::memcpy(b->pixels, a->pixels, sizeof a->pixels);
    setTextureThreads(1);
    highPass(*a, 15, *a, 13.0f);
    setTextureThreads(0);
    highPass(*b, 15, *b, 13.0f);
    EXPECT_EQ(std::memcmp(a->pixels, b->pixels, sizeof a->pixels), 0);
}

TEST_F(FilterFixture, MaskZeroAndMismatchedSizes) {
    clear(*a, 9);
    blur(*a, 0, *a, 3.0f);
    highPass(*a, 0, *a, 3.0f);
    EXPECT_EQ(stepsTaken, 0); // blur and highPass look at the mask first
    blurRows(*a, 0, *a, 3.0f);
    emboss(*a, 0, *a, 0);
    blendImages(BlendMode::Add, *a, 0, *a, *a, 255);
    EXPECT_EQ(stepsTaken, 3); // the others step first
    b->width = 256;
    blurRows(*a, 15, *b, 3.0f);
    normalise(*a, 15, *b, 0, 255);
    blendImages(BlendMode::Add, *a, 15, *a, *b, 255);
    for (int i = 0; i < 512 * 512 * 4; ++i)
        ASSERT_EQ(a->pixels[i], 9);
}

TEST_F(FilterFixture, HighPassUsesTheDestinationsOwnValues) {
    fillChannel(*a, 0, 200);
    // Into a zeroed destination: 127 minus the blurred source, clamped.
    highPass(*b, 1, *a, 3.0f);
    int32_t blurredFlat = 200 * (256 + 2 * (242 + 205 + 155 + 105 + 64 + 35 + 17)) / 1924 * 1; // columns
    blurredFlat = blurredFlat * (256 + 2 * (242 + 205 + 155 + 105 + 64 + 35 + 17)) / 1924;     // rows
    EXPECT_EQ(at(*b, 10, 10, 0), 127 - blurredFlat < 0 ? 0 : 127 - blurredFlat);
    EXPECT_EQ(at(*b, 10, 10, 0), 0);
    // In place on a flat image: value - blurred + 127.
    highPass(*a, 1, *a, 3.0f);
    EXPECT_EQ(at(*a, 300, 300, 0), 200 - blurredFlat + 127);
    EXPECT_EQ(stepsTaken, 4);
}

TEST_F(FilterFixture, EmbossOfFlatAndOfARamp) {
    clear(*a, 77);
    emboss(*a, 15, *a, 3);
    for (int i = 0; i < 512 * 512 * 4; i += 4099)
        ASSERT_EQ(a->pixels[i], 128);
    // Green ramps by 1 along x and by 3 along y (y < 64): dx + dy = 2 + 6
    // inside; the neighbours wrap at the edges.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            at(*b, x, y, 1) = static_cast<uint8_t>(x / 4 + (y < 64 ? 3 * y : 0));
    emboss(*b, 1, *b, 1);
    EXPECT_EQ(at(*b, 103, 9, 0), 128 + 1 + 6); // 26 - 25 across, 30 - 24 up
    EXPECT_EQ(at(*b, 101, 9, 0), 128 + 0 + 6);
    EXPECT_EQ(at(*b, 0, 200, 0), 1);           // x - 1 wraps to column 511: 0 - 127 + 128
    EXPECT_EQ(at(*b, 100, 0, 0), 128 + 1 + 3); // y - 1 wraps to row 511: 28 - 25
    EXPECT_EQ(at(*b, 100, 9, 1), 25 + 27);     // green untouched by mask 1
}

TEST_F(FilterFixture, NormaliseStretchesAndLeavesFullRangesAlone) {
    // One channel already spanning 0 ... 255: unchanged.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            at(*a, x, y, 0) = static_cast<uint8_t>(x / 2);
    std::memcpy(b->pixels, a->pixels, sizeof a->pixels);
    normalise(*a, 1, *a, 0, 255);
    EXPECT_EQ(std::memcmp(a->pixels, b->pixels, sizeof a->pixels), 0);
    // Flat: nothing happens, not even the low value.
    clear(*a, 90);
    normalise(*a, 7, *a, 0, 255);
    EXPECT_EQ(at(*a, 5, 5, 0), 90);
    // A 100 ... 150 range in one channel maps linearly onto 0 ... 255.
    clear(*a);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            at(*a, x, y, 2) = static_cast<uint8_t>(100 + (x % 51));
    normalise(*a, 4, *a, 0, 255);
    EXPECT_EQ(at(*a, 0, 0, 2), 0);
    EXPECT_EQ(at(*a, 50, 0, 2), 255);
    EXPECT_EQ(at(*a, 25, 0, 2), 25 * 255 / 50); // k = 127, then 125 * 127 / 125
    // Two channels keep their ratio; a texel whose sum is 0 gets low.
    clear(*a);
    at(*a, 1, 0, 0) = 20, at(*a, 1, 0, 1) = 10; // s = 30
    at(*a, 2, 0, 0) = 40, at(*a, 2, 0, 1) = 20; // s = 60, the largest
    normalise(*a, 3, *a, 10, 250);
    // minS is 0: k = s * 240 / 60 + 10; channel = v * k * 2 / s.
    EXPECT_EQ(at(*a, 2, 0, 0), 255);              // 40 * 250 * 2 / 60 = 333, clamped
    EXPECT_EQ(at(*a, 1, 0, 0), 20 * 130 * 2 / 30); // k = 130
    EXPECT_EQ(at(*a, 1, 0, 1), 10 * 130 * 2 / 30);
    EXPECT_EQ(at(*a, 7, 7, 0), 10);
    EXPECT_EQ(at(*a, 7, 7, 2), 0); // not selected
}

TEST_F(FilterFixture, ColouriseEndsAndMiddle) {
    at(*a, 0, 0, 0) = 0;
    at(*a, 1, 0, 0) = 255;
    at(*a, 2, 0, 0) = 128;
    colourise(*a, 15, *a, 0, 0x00FB2000, 0xFFFFD9AE);
    const uint8_t low[4] = {0x00, 0x20, 0xFB, 0x00}, high[4] = {0xAE, 0xD9, 0xFF, 0xFF};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(at(*a, 0, 0, c), low[c]) << c;
        EXPECT_EQ(at(*a, 1, 0, c), high[c]) << c;
        EXPECT_EQ(at(*a, 2, 0, c), (127 * low[c] + 128 * high[c]) / 255) << c;
    }
    // Only the selected channels change.
    clear(*b, 33);
    colourise(*b, 8, *b, 1, 0x00000000, 0xFF000000);
    EXPECT_EQ(at(*b, 3, 3, 3), 33);
    EXPECT_EQ(at(*b, 3, 3, 0), 33);
}

TEST(BlendModes, EveryModeOnASmallTable) {
    struct Row {
        BlendMode mode;
        int32_t x, y, v;
    };
    const Row rows[] = {
        {BlendMode::Add, 100, 100, 200},      {BlendMode::Add, 200, 100, 255},
        {BlendMode::Subtract, 100, 30, 70},   {BlendMode::Subtract, 30, 100, 0},
        {BlendMode::Replace, 10, 200, 200},   {BlendMode::Multiply, 255, 128, 128},
        {BlendMode::Multiply, 100, 100, 39},  {BlendMode::Screen, 100, 100, 161},
        {BlendMode::Screen, 0, 77, 77},       {BlendMode::Darken, 90, 60, 60},
        {BlendMode::Lighten, 90, 60, 90},     {BlendMode::HardLight, 100, 128, 100},
        {BlendMode::HardLight, 100, 255, 255}, {BlendMode::HardLight, 100, 0, 0},
        {BlendMode::HardLight, 100, 64, 50},  {BlendMode::HardLight, 100, 192, 178},
        {static_cast<BlendMode>(9), 42, 7, 42},
    };
    for (const Row& r : rows)
        EXPECT_EQ(blendValue(r.mode, r.x, r.y), r.v) << static_cast<int>(r.mode) << ": " << r.x << ", " << r.y;
    // HardLight with 128 gives x, with 255 gives 255 and with 0 gives 0 for
    // every x.
    for (int32_t x = 0; x < 256; ++x) {
        ASSERT_EQ(blendValue(BlendMode::HardLight, x, 128), x);
        ASSERT_EQ(blendValue(BlendMode::HardLight, x, 255), 255);
        ASSERT_EQ(blendValue(BlendMode::HardLight, x, 0), 0);
    }
}

TEST_F(FilterFixture, BlendOpacityChannelsAndSaturation) {
    fillChannel(*a, 0, 200);
    fillChannel(*b, 0, 100);
    fillChannel(*a, 3, 50);
    fillChannel(*b, 3, 60);
    auto dst = std::make_unique<WorkImage>();
    clear(*dst, 5);
    blendImages(BlendMode::Add, *dst, 15, *a, *b, 127);
    EXPECT_EQ(at(*dst, 9, 9, 0), (128 * 200 + 127 * 255) / 255);
    EXPECT_EQ(at(*dst, 9, 9, 3), (128 * 50 + 127 * 110) / 255);
    EXPECT_EQ(at(*dst, 9, 9, 1), 0); // both 0
    // Opacity 255 gives the blend itself and Add saturates.
    blendImages(BlendMode::Add, *a, 1, *a, *b, 255);
    EXPECT_EQ(at(*a, 9, 9, 0), 255);
    EXPECT_EQ(at(*a, 9, 9, 3), 50); // alpha not selected
    // blendChannels: red of b with alpha of a into green and blue of dst.
    clear(*dst, 5);
    blendChannels(BlendMode::Multiply, *dst, 6, *b, 0, *a, 3, 255);
    EXPECT_EQ(at(*dst, 1, 1, 1), 100 * 50 / 255);
    EXPECT_EQ(at(*dst, 1, 1, 2), 100 * 50 / 255);
    EXPECT_EQ(at(*dst, 1, 1, 0), 5);
    EXPECT_EQ(stepsTaken, 3);
}
