// Benchmark mode: the processor score, the score line, the result screen and
// the window-10 body choice.
#include "bitmap_font/bitmap_font.h"
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "layers/layer_lists.h"
#include "platform/clock/clock.h"
#include "show/benchmark.h"
#include "show/startup.h"
#include "show/test_hooks.h"
#include "show/timeline.h"
#include "support/gl_test.h"
#include "textures/texture_store.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Benchmark : public ::testing::Test {
protected:
    void SetUp() override {
        useHeadlessDisplayWithFont();
        resetShowState();
        setBenchmarkModeForTest(true);
    }
    void TearDown() override {
        setBenchmarkModeForTest(false);
        resetShowState();
    }
};

// The frame tail's state, a black screen, then the score line.
std::vector<Rgba> overlayScreen() {
    glViewport(0, 0, 800, 600);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    drawBenchmarkOverlay();
    return readScreen();
}

// The same cells with only the text, in the given grey.
std::vector<Rgba> textScreen(const char* text, float column, float grey) {
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(grey, grey, grey);
    drawText(text, false, column, 98);
    return readScreen();
}

// The pixels of the cells the text covers on row 98 (pixel rows 588 ... 593);
// drawText puts the first character one cell left of its column.
std::vector<Rgba> cells(const std::vector<Rgba>& screen, float column, size_t length) {
    std::vector<Rgba> out;
    int left = (static_cast<int>(column) - 1) * 4;
    for (int y = 588; y < 594; ++y)
        for (int x = left; x < left + 4 * static_cast<int>(length); ++x)
            out.push_back(screenPixel(screen, x, y));
    return out;
}

int litCount(const std::vector<Rgba>& pixels) {
    int n = 0;
    for (const Rgba& p : pixels)
        n += p.r > 0;
    return n;
}

TEST(ProcessorScore, ThreeMillionOverTheStartUpTime) {
    struct Case {
        int32_t ms, score;
    } cases[] = {
        {30000, 100}, {15000, 200}, {12000, 250}, {7, 428571},
        {1200000, 2},        // 2.5 goes to the even 2
        {2000000, 2},        // 1.5 goes to 2
        {0, 3000000},        // no defined score: counts as 1 ms
        {-40, 3000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(processorScoreOf(c.ms), c.score) << c.ms << " ms";
}

TEST_F(Benchmark, TakesThePrecalculationTimeFromTheProgramStart) {
    showClock().programStart = clockMs() - 12000;
    takePrecalcTime();
    EXPECT_GE(benchmark().precalcMs, 12000);
    EXPECT_LE(benchmark().precalcMs, 12002);
    EXPECT_EQ(benchmark().counts[0], 250);
    // The wait for the viewer's click (a page's sound) is not start-up's work.
    showClock().programStart = clockMs() - 12000;
    takePrecalcTime(9000);
    EXPECT_GE(benchmark().precalcMs, 3000);
    EXPECT_LE(benchmark().precalcMs, 3002);
    EXPECT_EQ(benchmark().counts[0], 1000);
}

TEST_F(Benchmark, ScoreLineShowsEachFigureInItsCells) {
    benchmark().counts[0] = 250;
    benchmark().counts[1] = 437; // 437 / 21.77 = 20.07...
    benchmark().counts[6] = 1000; // 1000 / 9.67 = 103.41...
    std::vector<Rgba> screen = overlayScreen();
    EXPECT_NEAR(benchmark().sum, 250 + 437 / 21.77 + 1000 / 9.67, 1e-3);
    EXPECT_EQ(benchmark().score, 373);
    struct Case {
        const char* text;
        float column;
        float grey;
    } cases[] = {
        {"CPU:", 1, 0.5f},     {"250.0", 9, 1},     {"GPU 1: ", 18, 0.5f}, {"20.1", 26, 1},
        {"GPU 2: ", 36, 0.5f}, {" 0.0", 44, 1},     {"103.4", 116, 1},     {" 0.0", 170, 1},
        {"SUM:", 180, 0.5f},   {"373", 188, 1},
    };
    for (const Case& c : cases) {
        std::vector<Rgba> shown = cells(screen, c.column, std::strlen(c.text));
        std::vector<Rgba> expected = cells(textScreen(c.text, c.column, c.grey), c.column, std::strlen(c.text));
        EXPECT_GT(litCount(expected), 0) << c.text;
        EXPECT_TRUE(shown == expected) << "\"" << c.text << "\" at column " << c.column;
    }
    // Nothing else is drawn above or below the row.
    for (int x = 0; x < 800; ++x) {
        ASSERT_EQ(screenPixel(screen, x, 587).r, 0);
        ASSERT_EQ(screenPixel(screen, x, 594).r, 0);
    }
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
}

struct ProgressWatch {
    static inline std::string lastLine;
    static void step() {
        showProgress();
        lastLine = scratchBuffers().text;
    }
};

void registerWhite(const char* key) {
    resetWorkImages(1);
    std::memset(textureState().workImages[1].pixels, 255, sizeof textureState().workImages[1].pixels);
    registerTexture(key, textureState().workImages[1]);
}

TEST_F(Benchmark, ResultScreenWithNoCountedFramesShowsZeroAndRegistersOnce) {
    for (const char* key : {"ray2", "android", "amber02", "aqweb", "benchmark", "white"})
        registerWhite(key);
    fillLayerLists(findTexture, textureState().captureTexture);
    benchmark().counts[0] = 250; // the processor score alone never reaches the result
    setProgressSteps(150);
    TextureProgressStep step = setTextureProgressStep(ProgressWatch::step);
    int32_t entries = textureState().store.count;

    glViewport(0, 0, 800, 600);
    showClock().demoTime = resultWindowStart;
    showResultScreen();
    EXPECT_STREQ(scratchBuffers().result, "0");
    EXPECT_EQ(benchmark().score, 0);
    EXPECT_FALSE(benchmark().resultPending);
    EXPECT_EQ(textureState().store.count, entries + 1);
    EXPECT_EQ(std::string(textureState().store.entries[entries].key), "result");
    EXPECT_EQ(progressSteps(), 151);
    EXPECT_NE(ProgressWatch::lastLine.find("[100.67] percent"), std::string::npos) << ProgressWatch::lastLine;
    EXPECT_EQ(showLayerLists().result.count, 12);
    // At its first frame the fade of list 7 covers everything.
    std::vector<Rgba> first = readScreen();
    EXPECT_EQ(screenPixel(first, 400, 300), (Rgba{0, 0, 0, 255}));

    // Later frames only draw: no second texture, no progress step.
    showClock().demoTime = resultWindowStart + 6900; // layer time 500
    showResultScreen();
    EXPECT_EQ(textureState().store.count, entries + 1);
    EXPECT_EQ(progressSteps(), 151);
    std::vector<Rgba> middle = readScreen();
    EXPECT_EQ(screenPixel(middle, 400, 210).r, 255); // the caption, white here
    EXPECT_EQ(screenPixel(middle, 790, 120).r, 255); // android at its place
    setTextureProgressStep(step);
}

TEST_F(Benchmark, WindowTenRunsTheResultScreenOnlyInBenchmarkMode) {
    useVirtualClock(1000000);
    struct Case {
        int32_t mode;
        bool resultAfter; // benchmark().resultPending afterwards
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        resetBenchmark();
        setBenchmarkModeForTest(c.mode);
        showClock().musicStart = clockMs() - 160000;
        setLoopDone(false);
        runFrame();
        EXPECT_EQ(benchmark().resultPending, c.resultAfter) << "benchmark " << c.mode;
    }
}

TEST_F(Benchmark, EveryWindowBodyCountsItsFramesInEveryMode) {
    useVirtualClock(2000000);
    for (int32_t mode : {0, 1}) {
        resetBenchmark();
        setBenchmarkModeForTest(mode);
        for (int w = 0; w < sceneWindowCount; ++w) {
            for (uint32_t t : {sceneWindows[w].from, sceneWindows[w].to - 1}) {
                showClock().musicStart = clockMs() - t;
                runFrame();
            }
        }
        for (int w = 1; w <= 9; ++w)
            EXPECT_EQ(benchmark().counts[w], 2) << "window " << w << " mode " << mode;
        EXPECT_EQ(benchmark().counts[0], 0);
        // In benchmark mode the last overlay frame (window 9) fixed the score.
        EXPECT_EQ(benchmark().score, mode ? nearestInt(benchmarkSum()) : 0);
    }
}

} // namespace
