// The pool, registration, lookup and the capture texture, on the headless
// display.
#include "bitmap_font/progress_display.h"
#include "fixedgl/gl.h"
#include "show/test_hooks.h"
#include "support/gl_test.h"
#include "textures/mipmaps.h"
#include "textures/texture_store.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Kept at file level because the callback takes no argument and has no object to count in.
int stepsTaken = 0;
void countStep() { ++stepsTaken; }

// Replaces the progress display with a plain counter, so tests can count steps without drawing.
// The callback stays installed between tests, which is why TearDown puts showProgress back.
struct StoreFixture : ::testing::Test {
    void SetUp() override {
        useHeadlessDisplay();
        releaseTextureStore();
        setTextureProgressStep(countStep);
        // Zeroed last, so nothing done during set-up is counted.
        stepsTaken = 0;
    }
    void TearDown() override {
        releaseTextureStore();
        setTextureProgressStep(showProgress);
    }
};

// Fills the image with a pattern that depends on the seed: seed 1 gives 1, 8, 15, 22 and so on,
// modulo 256. Two different seeds differ in every byte, so a comparison cannot pass by mistaking
// one painted image for another.
void paint(WorkImage& image, uint8_t seed) {
    image.width = image.height = workImageSize;
    for (size_t i = 0; i < sizeof image.pixels; ++i)
        image.pixels[i] = static_cast<uint8_t>(i * 7 + seed);
}

// Asks GL for the size of the level instead of assuming it, so callers can check the size through
// the length of the result. It leaves the texture bound, and the capture test reads that texture's
// filter afterwards.
std::vector<uint8_t> readLevel(uint32_t name, int level) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
    // No padding after a row, so the bytes GL writes fit the w * h * 4 of the vector whatever
    // alignment was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}
} // namespace

// Needs no display, so it runs without the fixture. Sizes 7 and 9 and the byte 0x5A mark an
// untouched image; a reset one has 512, 512 and zeros.
TEST(WorkImages, ResetClearsOnlyTheCountedImages) {
    for (int i = 0; i < workImageCount; ++i) {
        textureState().workImages[i].width = 7;
        textureState().workImages[i].height = 9;
        std::memset(textureState().workImages[i].pixels, 0x5A, sizeof textureState().workImages[i].pixels);
    }
    // A count of 2 means images 1 and 2, not 0 and 1: image 0 is outside what a reset covers.
    resetWorkImages(2);
    for (int i = 0; i < workImageCount; ++i) {
        bool cleared = i == 1 || i == 2;
        EXPECT_EQ(textureState().workImages[i].width, cleared ? 512 : 7) << i;
        EXPECT_EQ(textureState().workImages[i].height, cleared ? 512 : 9) << i;
        const uint8_t* p = textureState().workImages[i].pixels;
        // Both flags are worked out for each image and the check picks the one that applies, so a
        // partly cleared image fails in either role.
        bool allCleared = true, allKept = true;
        for (size_t k = 0; k < sizeof textureState().workImages[i].pixels; ++k) {
            allCleared &= p[k] == 0;
            allKept &= p[k] == 0x5A;
        }
        EXPECT_TRUE(cleared ? allCleared : allKept) << i;
    }
    // Below 1 nothing happens; beyond the pool it stops at image 31 and image
    // 0 is still never touched.
    resetWorkImages(0);
    resetWorkImages(-3);
    // Image 3 was outside the first reset, so it still carries its mark unless a count of 0 or -3
    // cleared something.
    EXPECT_EQ(textureState().workImages[3].width, 7);
    resetWorkImages(1000);
    EXPECT_EQ(textureState().workImages[0].width, 7);
    EXPECT_EQ(textureState().workImages[31].width, 512);
    // The very last byte of the pool, so the clearing reaches the end of the last image.
    EXPECT_EQ(textureState().workImages[31].pixels[sizeof textureState().workImages[31].pixels - 1], 0);
}

// Registers three differently painted images from the same canvas, two of them under one key. A
// repeated key adds an entry and hides the earlier one from lookup; it does not replace it.
TEST_F(StoreFixture, RegistrationCopiesPixelsAndFindsTheLaterEntry) {
    paint(textureState().workImages[1], 1);
    EXPECT_TRUE(registerTexture("3d", textureState().workImages[1]));
    paint(textureState().workImages[1], 2);
    EXPECT_TRUE(registerTexture("plasma", textureState().workImages[1]));
    paint(textureState().workImages[1], 3);
    EXPECT_TRUE(registerTexture("3d", textureState().workImages[1]));
    EXPECT_EQ(stepsTaken, 3);
    ASSERT_EQ(textureState().store.count, 3);

    EXPECT_EQ(findTexture("3d"), textureState().store.entries[2].glName);
    EXPECT_EQ(findTexture("plasma"), textureState().store.entries[1].glName);
    EXPECT_EQ(findTextureEntry("3d"), &textureState().store.entries[2]);
    // Exact, case-sensitive keys; an unknown key is the name of no texture.
    EXPECT_EQ(findTexture("3D"), 0u);
    // A prefix of a stored key is no match.
    EXPECT_EQ(findTexture("plasm"), 0u);
    EXPECT_EQ(findTexture(""), 0u);
    // The hidden entry keeps a GL texture of its own.
    EXPECT_NE(textureState().store.entries[0].glName, textureState().store.entries[2].glName);

    // The copy is the image as it was at registration, not the live canvas.
    paint(textureState().workImages[1], 9);
    WorkImage expected;
    // Seed 2 is what the canvas held when "plasma" was registered. It has been painted with 3 and
    // 9 since, so an entry that merely pointed at the canvas would fail here.
    paint(expected, 2);
    EXPECT_EQ(std::memcmp(textureState().store.entries[1].pixels, expected.pixels, sizeof expected.pixels), 0);
    EXPECT_STREQ(textureState().store.entries[1].key, "plasma");
}

TEST_F(StoreFixture, TextureIsTrilinearAnisotropicAndMipmapped) {
    paint(textureState().workImages[1], 4);
    ASSERT_TRUE(registerTexture("t", textureState().workImages[1]));
    // Registration leaves the new texture bound and 2D texturing enabled. The parameter queries
    // below read whatever is bound, so they depend on it.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), findTexture("t"));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint minFilter = 0, magFilter = 0, wrapS = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(wrapS, GL_REPEAT);
    GLfloat maxAniso = 0, aniso = 0;
    // 0x84FF asks for the largest anisotropy the driver offers, 0x84FE for the value set on the
    // bound texture. If the driver does not know the first, maxAniso stays 0 and the check below
    // fails.
    glGetFloatv(0x84FF, &maxAniso);
    glGetTexParameterfv(GL_TEXTURE_2D, 0x84FE, &aniso);
    EXPECT_GT(maxAniso, 1.0f);
    EXPECT_EQ(aniso, textureAnisotropy());
    std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // rfind with position 0 can match only at the start, so this tests for a prefix. A software
    // renderer must get 1, any other the driver's full maximum.
    if (renderer.rfind("llvmpipe", 0) == 0 || renderer.rfind("softpipe", 0) == 0)
        EXPECT_EQ(aniso, 1.0f); // the software rasteriser stalls with more
    else
        EXPECT_EQ(aniso, maxAniso);

    // Level 0 is the image as it stands, row 0 the bottom row (t = 0); the
    // chain goes down to 1 x 1.
    std::vector<uint8_t> level0 = readLevel(findTexture("t"), 0);
    ASSERT_EQ(level0.size(), sizeof textureState().workImages[1].pixels);
    EXPECT_EQ(std::memcmp(level0.data(), textureState().workImages[1].pixels, level0.size()), 0);
    // Level 9 of a 512 texture is 512 / 2^9 = 1 texel wide and high, which makes 4 bytes. A level
    // that was never uploaded would have size 0.
    EXPECT_EQ(readLevel(findTexture("t"), 9).size(), 4u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Fills the store under two keys, so "more" names the newest entry and a refused "more" could show
// up as a changed lookup result.
TEST_F(StoreFixture, TheHundredAndFirstRegistrationIsRefused) {
    paint(textureState().workImages[1], 5);
    for (int i = 0; i < textureStoreSize; ++i)
        ASSERT_TRUE(registerTexture(i == 0 ? "first" : "more", textureState().workImages[1])) << i;
    // The name of the last entry that fitted. It must be the same after the refusals, which shows
    // that a full store neither grows nor overwrites its last entry.
    uint32_t last = findTexture("more");
    EXPECT_FALSE(registerTexture("more", textureState().workImages[1]));
    EXPECT_FALSE(registerTexture("extra", textureState().workImages[1]));
    EXPECT_EQ(textureState().store.count, textureStoreSize);
    EXPECT_EQ(findTexture("more"), last);
    EXPECT_EQ(findTexture("extra"), 0u);
    // Refused registrations still take their progress step.
    EXPECT_EQ(stepsTaken, textureStoreSize + 2);
}

// Only the cut form is looked up: 300 bytes go in, and the first 255 are what the entry is known
// by.
TEST_F(StoreFixture, LongKeysAreCutTo255Bytes) {
    std::string longKey(300, 'k');
    paint(textureState().workImages[1], 6);
    ASSERT_TRUE(registerTexture(longKey.c_str(), textureState().workImages[1]));
    EXPECT_EQ(std::strlen(textureState().store.entries[0].key), 255u);
    EXPECT_EQ(findTexture(longKey.substr(0, 255).c_str()), textureState().store.entries[0].glName);
}

// The texture starts with all four channels at 0, alpha included.
TEST_F(StoreFixture, CaptureTextureStartsBlackWithoutMipmaps) {
    createCaptureTexture();
    ASSERT_NE(textureState().captureTexture, 0u);
    std::vector<uint8_t> texels = readLevel(textureState().captureTexture, 0);
    ASSERT_EQ(texels.size(), 512u * 512u * 4u);
    bool allZero = true;
    for (uint8_t v : texels)
        allZero &= v == 0;
    EXPECT_TRUE(allZero);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // A filter without mipmaps is required here: with only level 0 present, a mipmap filter would
    // make the texture incomplete and GL would not sample it.
    EXPECT_EQ(minFilter, GL_LINEAR);
    // Unlike a registration, creating the capture texture takes no progress step.
    EXPECT_EQ(stepsTaken, 0);
}

// Uses the real display callback in place of the counter, so it checks the path from a
// registration to the display's own step count.
TEST_F(StoreFixture, RegistrationDrawsOneProgressStep) {
    setTextureProgressStep(showProgress);
    int32_t before = progressSteps();
    paint(textureState().workImages[1], 7);
    ASSERT_TRUE(registerTexture("step", textureState().workImages[1]));
    EXPECT_EQ(progressSteps(), before + 1);
}

// Uploads the same pixels twice, once through uploadMipmaps and once through GLU, and compares the
// chains byte for byte, with no tolerance.
TEST_F(StoreFixture, MipmapChainEqualsGlusLevelByLevel) {
    // Random bytes exercise the rounding of every 2 x 2 box; sizes below 512
    // read tightly packed rows as GLU does.
    uint32_t state = 12345;
    for (size_t i = 0; i < sizeof textureState().workImages[1].pixels; ++i) {
        // A fixed start value gives the same bytes on every run, so a failure can be repeated. The
        // product wraps modulo 2^32, and the top byte is taken because the low bits of such a
        // generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        textureState().workImages[1].pixels[i] = static_cast<uint8_t>(state >> 24);
    }
    for (int32_t size : {512, 64, 2}) {
        // Only the stated size changes, not the pixels. At 64 the image is the first 64 * 64 * 4 =
        // 16384 bytes of the buffer, read as rows without gaps.
        textureState().workImages[1].width = textureState().workImages[1].height = size;
        GLuint names[2];
        glGenTextures(2, names);
        glBindTexture(GL_TEXTURE_2D, names[0]);
        uploadMipmaps(textureState().workImages[1]);
        glBindTexture(GL_TEXTURE_2D, names[1]);
        uploadMipmapsWithGlu(textureState().workImages[1]);
        int levels = 0;
        // Halves down to 1, so size 512 compares 10 levels, 64 compares 7 and 2 compares 2.
        for (int32_t s = size; s >= 1; s /= 2, ++levels) {
            std::vector<uint8_t> ours = readLevel(names[0], levels);
            std::vector<uint8_t> glus = readLevel(names[1], levels);
            ASSERT_EQ(ours.size(), static_cast<size_t>(s) * s * 4) << size << " level " << levels;
            ASSERT_EQ(ours, glus) << size << " level " << levels;
        }
        glDeleteTextures(2, names);
    }
    // The working images are shared by the whole program, so the last size tried, 2, must not stay
    // behind for later tests.
    textureState().workImages[1].width = textureState().workImages[1].height = workImageSize;
}
