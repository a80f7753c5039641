// The bitmap font: glyph data, placement in cell and screen mode, the splash.
#include "bitmap_font/bitmap_font.h"
#include "bitmap_font/screen_text.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "support/gl_test.h"

#include <gtest/gtest.h>

namespace {
class Font : public ::testing::Test {
protected:
    void SetUp() override {
        useHeadlessDisplay();
        buildFontTexture();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }
};

const Rgba white{255, 255, 255, 255};

// The bounding box of lit pixels on the screen; false when nothing is lit.
bool litBox(const std::vector<Rgba>& screen, int& x0, int& y0, int& x1, int& y1) {
    x0 = y0 = 1 << 30;
    x1 = y1 = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (screenPixel(screen, x, y).r) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return x1 >= 0;
}
} // namespace

TEST(FontImage, GlyphsLieWhereTheLayoutSays) {
    uint8_t image[64 * 64];
    expandFontImage(image);
    // Glyph 0 (space) is empty, glyph 95 (code 127) a solid block.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(image[y * 64 + x], 0);
            EXPECT_EQ(image[(30 + y) * 64 + 60 + x], 255);
        }
    // Rows 36 ... 63 are never sampled and stay dark.
    for (int i = 36 * 64; i < 64 * 64; ++i)
        ASSERT_EQ(image[i], 0);
    // Byte 0 is 0x40: only texel 6 of row 0 is lit (the stem of '!').
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(image[x], x == 6 ? 255 : 0);
}

TEST_F(Font, CellModePlacesTheFirstCharacterAtColumnXMinusOne) {
    const struct {
        float x, y;
        int left, top; // expected top-left pixel of a solid block
    } cases[] = {{1, 1, 0, 6}, {1, 98, 0, 588}, {1, 99, 0, 594}, {200, 1, 796, 6}, {51, 50, 200, 300}};
    for (auto c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        drawText("\x7f", false, c.x, c.y);
        std::vector<Rgba> screen = readScreen();
        int x0, y0, x1, y1;
        ASSERT_TRUE(litBox(screen, x0, y0, x1, y1)) << c.x << "," << c.y;
        EXPECT_EQ(x0, c.left);
        EXPECT_EQ(y0, c.top);
        EXPECT_EQ(x1 - x0 + 1, 4); // exactly 4 x 6 pixels, all lit
        EXPECT_EQ(y1 - y0 + 1, 6);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                EXPECT_EQ(screenPixel(screen, x, y), white);
    }
}

TEST_F(Font, NothingVisibleBeyondTheRightEdgeOrForBlanks) {
    const struct {
        const char* text;
        float x;
    } cases[] = {{"\x7f", 201}, {"", 1}, {"\x1f\x80 \t\n", 1}};
    for (auto c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        drawText(c.text, false, c.x, 1);
        int x0, y0, x1, y1;
        EXPECT_FALSE(litBox(readScreen(), x0, y0, x1, y1)) << c.x;
    }
}

TEST_F(Font, BlanksStillAdvanceAColumn) {
    drawText("\x1f\x80\x7f", false, 1, 1);
    int x0, y0, x1, y1;
    ASSERT_TRUE(litBox(readScreen(), x0, y0, x1, y1));
    EXPECT_EQ(x0, 8); // the block is the third character
}

TEST_F(Font, TextReadsAsItsGlyphs) {
    drawText("Az09!~", false, 10, 20);
    std::vector<Rgba> screen = readScreen();
    EXPECT_TRUE(cellShowsText(screen, 10, 20, "Az09!~", white));
    EXPECT_FALSE(cellShowsText(screen, 10, 20, "Ay09!~", white));
}

TEST_F(Font, ScreenModeStartsOneGlyphLeftOfX) {
    // At x = -1 the first character lies wholly left of the screen: a block
    // then a block show only the second, at pixel 0.
    drawText("\x7f\x7f", true, -1.0f, 1.0f);
    int x0, y0, x1, y1;
    ASSERT_TRUE(litBox(readScreen(), x0, y0, x1, y1));
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(y0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    drawText("\x7f", true, 0.0f, 0.0f); // one glyph left of the centre
    ASSERT_TRUE(litBox(readScreen(), x0, y0, x1, y1));
    EXPECT_EQ(x0, 396);
    EXPECT_EQ(y0, 300);
}

TEST_F(Font, SplashShowsCalculatingAtTheTopLeft) {
    showSplash();
    std::vector<Rgba> screen = readScreen();
    EXPECT_TRUE(cellShowsText(screen, 1, 1, "Calculating", white));
    writeScreenPng(artefactPath("splash.png"));
}
