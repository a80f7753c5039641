// The start-up texture set: order, keys, progress steps, random draws, the
// properties of particular entries and reproducibility.
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "platform/text_raster/text_raster.h"
#include "show/test_hooks.h"
#include "support/gl_test.h"
#include "textures/filters.h"
#include "textures/generators.h"
#include "textures/parallel.h"
#include "textures/startup_textures.h"
#include "textures/texture_store.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {
// The sum is 44226. It is both the number of draws startAsStartUpDoes throws away and the base
// that the draw counter is checked against, so changing one term moves both together.
constexpr int earlierDraws = 162 + 24060 + 20004;
constexpr size_t imageBytes = sizeof(WorkImage::pixels);

// Seeds the generator and discards 44226 numbers, so the textures are built from the same point of
// the sequence in each test that calls this. A different seed or count would give other plasma,
// cell and envmap2 images.
void startAsStartUpDoes() {
    seedRandom(54);
    for (int i = 0; i < earlierDraws; ++i)
        randomNext();
}

// Each test starts with an empty store and showProgress as the step callback. TearDown puts the
// thread setting back to 0 even when a test that chose one thread stops early at an ASSERT.
struct SetFixture : ::testing::Test {
    void SetUp() override {
        useHeadlessDisplay();
        allocateScratchBuffers();
        releaseTextureStore();
        setTextureProgressStep(showProgress);
    }
    void TearDown() override {
        releaseTextureStore();
        setTextureThreads(0);
    }
};

// Searches from the newest entry to the oldest, so a repeated key gives the later image, as
// findTexture does. The result points at the store's own pixels, so it must not be used after
// releaseTextureStore; an absent key gives null.
const uint8_t* pixelsOf(const char* key) {
    for (int i = textureState().store.count - 1; i >= 0; --i)
        if (std::strcmp(textureState().store.entries[i].key, key) == 0)
            return textureState().store.entries[i].pixels;
    return nullptr;
}

// The position matters as much as the name: the index is what startupTextureKey and
// makeStartupTexture take, and the draw test relies on plasma, cell and envmap2 standing at 0, 1
// and 8.
const char* const expectedKeys[startupTextureCount] = {
    "plasma", "cell", "ray2", "amber02", "black", "android", "white", "envmap", "envmap2", "code", "coder1",
    "coder2", "coder3", "music", "musician1", "3d", "modeller1", "modeller2", "gfx", "artist1", "greets",
    "szoveg01", "szoveg02", "szoveg03", "szoveg04", "szoveg05", "szoveg06", "szoveg07", "aqlogo", "aqweb",
    "2005", "benchmark",
};
} // namespace

TEST_F(SetFixture, ThirtyTwoEntriesInOrderWith107StepsAnd865Draws) {
    startAsStartUpDoes();
    int32_t stepsBefore = progressSteps();
    ASSERT_TRUE(makeStartupTextures()) << startupTexturesError();
    // Taken as a difference, so steps shown before the call do not count.
    EXPECT_EQ(progressSteps() - stepsBefore, 107);
    // An absolute count: 44226 discarded draws plus 865 made here give 45091. It holds only if
    // seeding also restarts the counter.
    EXPECT_EQ(randomDraws(), static_cast<uint64_t>(earlierDraws + 625 + 40 + 200));
    ASSERT_EQ(textureState().store.count, startupTextureCount);
    for (int i = 0; i < startupTextureCount; ++i) {
        EXPECT_STREQ(textureState().store.entries[i].key, expectedKeys[i]) << i;
        EXPECT_STREQ(startupTextureKey(i), expectedKeys[i]) << i;
        // Lookup prefers the later entry, so this also shows that no later entry repeats the key.
        EXPECT_EQ(findTexture(expectedKeys[i]), textureState().store.entries[i].glName) << i;
        EXPECT_NE(textureState().store.entries[i].glName, 0u);
    }
    EXPECT_EQ(findTexture("3D"), 0u);
    EXPECT_NE(textureState().captureTexture, 0u);

    // "black" and "white" are opaque; "plasma" keeps alpha 0 everywhere.
    const uint8_t* black = pixelsOf("black");
    const uint8_t* white = pixelsOf("white");
    const uint8_t* plasma = pixelsOf("plasma");
    // One flag per property gathers all 262144 texels into a single check. The flags that must
    // hold everywhere start true and are and-ed; plasmaVaries starts false and needs just one
    // texel whose red differs from the first.
    bool blackOk = true, whiteOk = true, plasmaAlphaZero = true, plasmaVaries = false;
    for (size_t i = 0; i < imageBytes; i += 4) {
        blackOk &= black[i] == 0 && black[i + 1] == 0 && black[i + 2] == 0 && black[i + 3] == 255;
        whiteOk &= white[i] == 255 && white[i + 1] == 255 && white[i + 2] == 255 && white[i + 3] == 255;
        plasmaAlphaZero &= plasma[i + 3] == 0;
        plasmaVaries |= plasma[i] != plasma[0];
    }
    EXPECT_TRUE(blackOk);
    EXPECT_TRUE(whiteOk);
    EXPECT_TRUE(plasmaAlphaZero);
    EXPECT_TRUE(plasmaVaries);

    // The text textures hold their text: sharp alpha on the credits, the
    // greetings spread over 29 lines.
    for (const char* key : {"code", "3d", "artist1", "aqlogo", "aqweb", "2005", "benchmark", "szoveg04"}) {
        const uint8_t* p = pixelsOf(key);
        int full = 0;
        // Starting at byte 3 and stepping by 4 visits the alpha bytes alone.
        for (size_t i = 3; i < imageBytes; i += 4)
            full += p[i] == 255;
        EXPECT_GT(full, 100) << key;
    }
    // The implementer's texts fit the width: no coverage in the edge columns.
    for (const char* key : {"greets", "szoveg01", "szoveg02", "szoveg03", "szoveg04", "szoveg05", "szoveg06",
                            "szoveg07", "aqweb", "aqlogo", "amber02", "benchmark"}) {
        const uint8_t* p = pixelsOf(key);
        // Counts rows, not texels: a row adds 1 if either column 0 or column 511 has any alpha at
        // all, however faint.
        int edgeInk = 0;
        for (int y = 0; y < 512; ++y)
            edgeInk += p[(y * 512) * 4 + 3] > 0 || p[(y * 512 + 511) * 4 + 3] > 0;
        EXPECT_EQ(edgeInk, 0) << key;
    }
    const uint8_t* greets = pixelsOf("greets");
    int linesWithInk = 0;
    for (int line = 0; line < 29; ++line) {
        // Baseline 32 + 16 line from the top: image row 511 - baseline and
        // the few rows above it.
        int row = 511 - (32 + 16 * line) + 4;
        bool ink = false;
        for (int x = 0; x < 512; ++x)
            ink |= greets[(row * 512 + x) * 4 + 3] > 200;
        linesWithInk += ink;
    }
    EXPECT_EQ(linesWithInk, 29);
}

// Builds the entries one at a time to see which of them consume random numbers; the total alone
// would not show draws moving from one entry to another. The raster, capture texture and working
// images are prepared by hand because makeStartupTextures is not called.
TEST_F(SetFixture, DrawsFallInPlasmaCellAndEnvmap2Only) {
    startAsStartUpDoes();
    ASSERT_TRUE(startTextRaster());
    createCaptureTexture();
    resetWorkImages(7);
    std::vector<uint64_t> drawsPerEntry;
    for (int i = 0; i < startupTextureCount; ++i) {
        // The counter is read on both sides of the call, so the difference belongs to entry i
        // alone. The expected 625, 40 and 200 add up to the 865 of the test above.
        uint64_t before = randomDraws();
        makeStartupTexture(i);
        drawsPerEntry.push_back(randomDraws() - before);
    }
    for (int i = 0; i < startupTextureCount; ++i)
        EXPECT_EQ(drawsPerEntry[i], i == 0 ? 625u : i == 1 ? 40u : i == 8 ? 200u : 0u) << expectedKeys[i];
}

// Rebuilds the cell image from the generators and compares it with the stored one. The store is
// kept while the sequence is restarted, so both images exist at the end.
TEST_F(SetFixture, CellAlphaIsTheRawPatternAndColourItsStretch) {
    startAsStartUpDoes();
    ASSERT_TRUE(makeStartupTextures());
    // The same points again: the draws after the plasma lattice.
    startAsStartUpDoes();
    // Plasma takes the first 625 draws, so skipping them leaves the generator where the cell entry
    // found it. One draw more or less would place other points.
    for (int i = 0; i < 625; ++i)
        randomNext();
    // On the heap, since one image holds over a megabyte of pixels.
    auto raw = std::make_unique<WorkImage>();
    raw->width = raw->height = 512;
    std::memset(raw->pixels, 0, imageBytes);
    setTextureProgressStep([] {});
    cellsScreen(*raw, 15, 20, 256.0f);
    // Stretching a copy keeps the raw pattern for the alpha check below. Mask 7 selects the three
    // colour channels and leaves out alpha, whose bit is 8.
    auto stretched = std::make_unique<WorkImage>(*raw);
    normalise(*stretched, 7, *stretched, 0, 255);
    const uint8_t* cell = pixelsOf("cell");
    EXPECT_EQ(std::memcmp(cell, stretched->pixels, imageBytes), 0);
    // The alpha must match at every texel, while one differing red byte is enough for the colour.
    // Without the second flag, a stretch that changed nothing would pass as well.
    bool alphaRaw = true, colourDiffers = false;
    for (size_t i = 0; i < imageBytes; i += 4) {
        alphaRaw &= cell[i + 3] == raw->pixels[i + 3];
        colourDiffers |= cell[i] != raw->pixels[i];
    }
    EXPECT_TRUE(alphaRaw);
    EXPECT_TRUE(colourDiffers);
}

TEST_F(SetFixture, TwoRunsGiveIdenticalImagesOnOneThreadOrAll) {
    setTextureProgressStep([] {});
    setTextureThreads(1);
    startAsStartUpDoes();
    ASSERT_TRUE(makeStartupTextures());
    // Full copies of the pixels, because the store is released before the second run and its
    // pointers cannot be kept.
    std::vector<std::vector<uint8_t>> first;
    for (int i = 0; i < textureState().store.count; ++i)
        first.emplace_back(textureState().store.entries[i].pixels, textureState().store.entries[i].pixels + imageBytes);
    releaseTextureStore();

    setTextureThreads(0);
    // Seeding again is what makes the runs comparable; otherwise the second would go on from where
    // the first left the sequence.
    startAsStartUpDoes();
    ASSERT_TRUE(makeStartupTextures());
    ASSERT_EQ(textureState().store.count, static_cast<int32_t>(first.size()));
    for (int i = 0; i < textureState().store.count; ++i)
        EXPECT_EQ(std::memcmp(textureState().store.entries[i].pixels, first[i].data(), imageBytes), 0)
            << textureState().store.entries[i].key;
}

// Works on an empty store: the result texture needs none of the start-up entries. The ink count
// shows that something substantial was drawn, not which digits.
TEST_F(SetFixture, ResultTextureTakesOneStepAndShowsTheScore) {
    int32_t before = progressSteps();
    makeResultTexture("12345");
    EXPECT_EQ(progressSteps(), before + 1);
    ASSERT_NE(findTexture("result"), 0u);
    const uint8_t* p = pixelsOf("result");
    int ink = 0;
    for (size_t i = 3; i < imageBytes; i += 4)
        ink += p[i] > 127;
    EXPECT_GT(ink, 500);
}
