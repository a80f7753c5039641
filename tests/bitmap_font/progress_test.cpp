// The progress screen: frame, bar and percentage line after steps 1, 150, 151.
#include "bitmap_font/bitmap_font.h"
#include "bitmap_font/progress_display.h"
#include "bitmap_font/screen_text.h"
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "support/gl_test.h"

#include <gtest/gtest.h>
#include <string>

namespace {
const Rgba white{255, 255, 255, 255};
const Rgba frameGrey{128, 128, 128, 255};
const Rgba barGrey{204, 204, 204, 255};
const Rgba black{0, 0, 0, 0};

bool sameColour(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
} // namespace

TEST(Progress, ScreenAfterSteps1And150And151) {
    useHeadlessDisplay();
    buildFontTexture();
    glClearColor(0, 0, 0, 0);
    const struct {
        int32_t step;
        const char* percent;
        int lastBarColumn; // the bar's last pixel column
    } cases[] = {{1, "0.67", 28}, {150, "100.00", 774}, {151, "100.67", 779}};
    for (auto c : cases) {
        drawProgressScreen(c.step);
        std::vector<Rgba> screen = readScreen();
        writeScreenPng(artefactPath("progress_" + std::to_string(c.step) + ".png"));
        // The frame spans pixels 20 ... 779 across and rows 270 ... 329.
        EXPECT_TRUE(sameColour(screenPixel(screen, 20, 300), frameGrey));
        EXPECT_TRUE(sameColour(screenPixel(screen, 21, 270), frameGrey));
        EXPECT_TRUE(sameColour(screenPixel(screen, 19, 300), black));
        EXPECT_TRUE(sameColour(screenPixel(screen, 400, 269), black));
        // The bar starts at the frame's inner left edge and ends at c / 79.9 - 0.94.
        EXPECT_TRUE(sameColour(screenPixel(screen, 24, 300), barGrey));
        EXPECT_TRUE(sameColour(screenPixel(screen, 23, 300), frameGrey));
        EXPECT_TRUE(sameColour(screenPixel(screen, c.lastBarColumn, 300), barGrey)) << c.step;
        Rgba after = screenPixel(screen, c.lastBarColumn + 1, 300);
        EXPECT_TRUE(sameColour(after, c.step == 151 ? black : frameGrey)) << c.step;
        // The line under the frame, first character at pixel 596, row 330.
        std::string line = std::string("Please wait! Calculating : [") + c.percent + "] percent.";
        EXPECT_TRUE(cellShowsText(screen, 150, 55, line.c_str(), white)) << line;
        EXPECT_FALSE(cellShowsText(screen, 150, 55, "Please wait! Calculating : [9", white));
    }
    // The state it leaves: texturing on, the font bound, colour white.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), fontTexture());
}

TEST(Progress, EachCallIsOneStep) {
    useHeadlessDisplay();
    buildFontTexture();
    int32_t before = progressSteps();
    showProgress();
    showProgress();
    EXPECT_EQ(progressSteps(), before + 2);
    std::vector<Rgba> screen = readScreen();
    std::string expected = "[" + std::to_string((before + 2) * 100 / 150) + ".";
    (void)expected;
    EXPECT_TRUE(cellShowsText(screen, 150, 55, "Please wait!", white));
}

// showProgress draws a step over the last step's screen when nothing else
// was presented since; every step must still give the pixels (alpha too) of
// the screen cleared and drawn whole. What comes between two steps: nothing,
// a frame of the show presented, a frame drawn with another clear colour.
TEST(Progress, EveryStepGivesTheClearedScreensPixels) {
    useHeadlessDisplay();
    buildFontTexture();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    enum class Between { Nothing, ShowFrame, OtherClearColour };
    const struct {
        int32_t fromStep, toStep;
        Between before; // what comes before the first step of the stretch
    } stretches[] = {
        {1, 152, Between::Nothing}, // the whole start-up and past 100 percent
        {97, 101, Between::ShowFrame},
        {149, 151, Between::OtherClearColour},
        {10, 12, Between::ShowFrame}, // a shorter line than the one on screen
        {150, 151, Between::Nothing},
        {5, 6, Between::Nothing}, // the count set back, nothing shown between
    };
    for (const auto& s : stretches) {
        if (s.before == Between::ShowFrame) {
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            swapDisplay();
            glClearColor(0, 0, 0, 0);
        } else if (s.before == Between::OtherClearColour) {
            glClearColor(0, 0, 0.5f, 1);
        }
        setProgressSteps(s.fromStep - 1);
        for (int32_t c = s.fromStep; c <= s.toStep; ++c) {
            showProgress();
            ASSERT_EQ(progressSteps(), c);
            std::vector<Rgba> drawn = readScreen();
            drawProgressScreen(c);
            ASSERT_TRUE(drawn == readScreen()) << "step " << c << " of " << s.fromStep << " ... " << s.toStep;
        }
        glClearColor(0, 0, 0, 0);
    }
}
