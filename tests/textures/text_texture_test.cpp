// Text into working images: channels, colour, placement by the baseline
// centre, weights, fallback faces.
#include "platform/text_raster/text_raster.h"
#include "support/emulator.h"
#include "support/gl_test.h"
#include "textures/text_texture.h"
#include "textures/texture_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include <memory>

namespace {
struct Ink {
    int count = 0;        // texels with coverage above half
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1; // image rows, row 0 the bottom
};

Ink inkOf(const WorkImage& image, int channel = 3) {
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[(y * workImageSize + x) * 4 + channel] > 127) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
            }
    return ink;
}

struct TextFixture : ::testing::Test {
    std::unique_ptr<WorkImage> image = std::make_unique<WorkImage>();
    void SetUp() override {
        ASSERT_TRUE(startTextRaster()) << textRasterError();
        image->width = image->height = workImageSize;
        std::memset(image->pixels, 0x55, sizeof image->pixels);
    }
    bool draw(const char* text, int height, int weight = 400, bool italic = false, int x = 256, int y = 256,
              ChannelMask mask = 15, PackedColour colour = 0xFFFFFFFF, const char* face = "Arial") {
        return renderText(*image, mask, face, height, weight, italic, x, y, textAlignCentreBaseline, text, colour);
    }
};
} // namespace

TEST_F(TextFixture, EmptyTextRewritesTheSelectedChannelsWithZero) {
    EXPECT_TRUE(draw("", 64));
    for (size_t i = 0; i < sizeof image->pixels; ++i)
        ASSERT_EQ(image->pixels[i], 0) << i;
    // Mask 0 leaves the image alone.
    std::memset(image->pixels, 0x55, sizeof image->pixels);
    draw("text", 64, 400, false, 256, 256, 0);
    EXPECT_EQ(image->pixels[12345], 0x55);
}

TEST_F(TextFixture, MaskEightWritesOnlyAlpha) {
    draw("android", 110, 400, false, 256, 256, 8, 0xFFFFFFFF, "Courier New");
    Ink ink = inkOf(*image, 3);
    EXPECT_GT(ink.count, 1000);
    for (size_t i = 0; i < sizeof image->pixels; ++i)
        if (i % 4 != 3) {
            ASSERT_EQ(image->pixels[i], 0x55) << i;
        }
}

TEST_F(TextFixture, ColourBytesScaleTheCoverage) {
    draw("M", 200, 800, false, 256, 256, 15, 0x80FFFFFF);
    int full = 0;
    for (int i = 0; i < 512 * 512; ++i) {
        const uint8_t* p = image->pixels + i * 4;
        if (p[0] == 255) {
            ++full;
            ASSERT_EQ(p[1], 255);
            ASSERT_EQ(p[2], 255);
            ASSERT_EQ(p[3], 128); // 255 * 128 div 255
        }
        ASSERT_EQ(p[3], p[0] * 128 / 255);
    }
    EXPECT_GT(full, 1000);
    // Each channel its own byte: red 0x40 of coverage 255 is 0x40.
    draw("M", 200, 800, false, 256, 256, 15, 0x00FF0040);
    bool seen = false;
    for (int i = 0; i < 512 * 512 && !seen; ++i) {
        const uint8_t* p = image->pixels + i * 4;
        if (p[1] == 0 && p[2] == 255) {
            seen = true;
            EXPECT_EQ(p[0], 0x40);
            EXPECT_EQ(p[3], 0);
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(TextFixture, BaselineCentreSitsOnTheReferencePoint) {
    // "H" stands on the baseline and is symmetric: its ink ends on the row
    // above the baseline and is centred on x, for any size. Row 0 of the
    // image is the bottom scan line, so y = 256 from the top is image row
    // 255 and the ink starts on image row 256.
    struct Row {
        int height, x, y;
    };
    const Row rows[] = {{40, 256, 256}, {120, 256, 256}, {40, 150, 100}, {120, 300, 400}};
    for (const Row& r : rows) {
        draw("H", r.height, 400, false, r.x, r.y);
        Ink ink = inkOf(*image);
        ASSERT_GT(ink.count, 0) << r.height;
        EXPECT_EQ(ink.bottom, 511 - r.y + 1) << r.height << " at y " << r.y;
        EXPECT_NEAR((ink.left + ink.right) / 2.0, r.x, 1.5) << r.height;
        // Cap height of the face: 1409 of 2048 em units, with the em scaled so
        // that win ascent + descent (2288 units) make the cell height.
        EXPECT_NEAR(ink.top - ink.bottom + 1, r.height * 1409.0 / 2288.0, 1.5) << r.height;
    }
    // A descender goes below the baseline row.
    draw("g", 120);
    EXPECT_LT(inkOf(*image).bottom, 256);
}

TEST_F(TextFixture, WeightsSlantAndCodePage) {
    draw("gfx", 120, 400);
    int regular = inkOf(*image).count;
    draw("gfx", 120, 800);
    int bold = inkOf(*image).count;
    draw("gfx", 120, 1000);
    int heavy = inkOf(*image).count;
    EXPECT_LT(regular, bold);
    EXPECT_LT(bold, heavy); // emboldened beyond the bold face
    EXPECT_STRNE(textRasterFontFile("Arial", 400, false), textRasterFontFile("Arial", 800, false));
    EXPECT_STRNE(textRasterFontFile("Arial", 400, false), textRasterFontFile("Arial", 400, true));

    // Italic leans right: the top of an "l" sits right of its foot.
    draw("l", 120, 400, true);
    Ink ink = inkOf(*image);
    int topX = -1, footX = -1;
    for (int x = 0; x < 512; ++x) {
        if (image->pixels[(ink.top * 512 + x) * 4 + 3] > 127 && topX < 0)
            topX = x;
        if (image->pixels[(ink.bottom * 512 + x) * 4 + 3] > 127 && footX < 0)
            footX = x;
    }
    EXPECT_GT(topX, footX + 5);

    // 0xFC is u-umlaut and draws ink; the unassigned 0x81 draws none.
    draw("\xFC", 64);
    EXPECT_GT(inkOf(*image).count, 50);
    draw("\x81", 64);
    EXPECT_EQ(inkOf(*image).count, 0);
}

TEST_F(TextFixture, UnknownFacesFallBackAndEdgesClip) {
    EXPECT_TRUE(draw("fallback", 40, 400, false, 256, 256, 15, 0xFFFFFFFF, "No Such Face Anywhere"));
    EXPECT_GT(inkOf(*image).count, 100);
    EXPECT_STRNE(textRasterFontFile("No Such Face Anywhere", 400, false), "");
    // Text hanging over every edge is clipped, not written past the image.
    draw("\x97\x97\x97\x97\x97\x97\x97\x97", 100, 400, false, 10, 300); // em dashes, one bar
    EXPECT_EQ(inkOf(*image).left, 0);
    draw("H", 200, 400, false, 256, 60);
    EXPECT_EQ(inkOf(*image).top, 511);
    draw("clip", 120, 400, false, 256, 2000);
    EXPECT_EQ(inkOf(*image).count, 0);
    // A zero or negative height draws nothing.
    EXPECT_TRUE(draw("zero", 0));
    EXPECT_EQ(inkOf(*image).count, 0);
}

TEST(TextRasterStart, NoScalableFontFailsWithAClearMessage) {
    // A fresh process with a fontconfig that knows no fonts at all.
    if (testEmulator())
        GTEST_SKIP() << "the death test starts this program afresh, which only a binfmt_misc entry would run under "
                     << testEmulator() << "; the native build runs it";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string config = artefactPath("no-fonts.conf");
    FILE* file = std::fopen(config.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n",
               file);
    std::fclose(file);
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            setenv("FONTCONFIG_PATH", "/nonexistent", 1);
            setenv("XDG_CACHE_HOME", "/nonexistent", 1);
            bool started = startTextRaster();
            std::fprintf(stderr, "%s\n", textRasterError());
            std::exit(started ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "no scalable .*font found");
}
