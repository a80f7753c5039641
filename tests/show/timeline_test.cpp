// The window table, the frame order, the end test and the wrapping clock.
#include "bitmap_font/bitmap_font.h"
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "platform/clock/clock.h"
#include "show/benchmark.h"
#include "show/startup.h"
#include "show/test_hooks.h"
#include "show/timeline.h"
#include "support/gl_test.h"

#include <gtest/gtest.h>

// Windows are half-open: a time equal to a bound already counts for the window that starts there,
// so 13799 gives 1 and 13800 gives 2. The result 0 stands for no window and is expected from
// 165600 up to the largest 32-bit time.
TEST(Timeline, WindowBoundariesBelongToTheLaterWindow) {
    const struct {
        uint32_t t;
        int window;
    } cases[] = {{0, 1},       {13799, 1},  {13800, 2},  {27599, 2},  {27600, 3},  {41400, 4},
                 {55200, 5},   {68999, 5},  {69000, 6},  {96599, 6},  {96600, 7},  {110400, 8},
                 {137999, 8},  {138000, 9}, {151799, 9}, {151800, 10}, {165599, 10}, {165600, 0},
                 {0xFFFFFFFFu, 0}};
    for (auto c : cases)
        EXPECT_EQ(sceneWindowAt(c.t), c.window) << c.t;
    // Each window starts on a multiple of 13800 ms and lasts one or two such units: window 6 runs
    // from 69000 to 96600, which is 27600.
    for (int i = 0; i < sceneWindowCount; ++i) {
        uint32_t length = sceneWindows[i].to - sceneWindows[i].from;
        EXPECT_TRUE(length == 13800 || length == 27600) << i;
        EXPECT_EQ(sceneWindows[i].from % 13800, 0u);
    }
}

namespace {
// Runs one frame at demo time t on the virtual clock, showClock().musicStart at start.
void frameAt(uint32_t start, uint32_t t) {
    // The sum is taken in 32 bits and may wrap. Clock and music start must both be in place before
    // runFrame, which works out the demo time from them.
    useVirtualClock(start + t);
    showClock().musicStart = start;
    runFrame();
}

class FrameLoop : public ::testing::Test {
protected:
    // The display and font may be left over from an earlier test, but the show state starts afresh
    // for each one.
    void SetUp() override {
        useHeadlessDisplayWithFont();
        resetShowState();
        setBenchmarkModeForTest(false);
    }
};
} // namespace

TEST_F(FrameLoop, EachFrameCountsForItsWindowOnly) {
    const struct {
        uint32_t t;
        int counter;
    } cases[] = {{0, 1}, {13799, 1}, {13800, 2}, {30000, 3}, {69000, 6}, {138000, 9}};
    for (auto c : cases) {
        // The test compares increases, not totals, because the counters keep growing from one case
        // to the next.
        int before[10];
        std::copy(benchmark().counts, benchmark().counts + 10, before);
        frameAt(1000, c.t);
        for (int i = 1; i < 10; ++i)
            EXPECT_EQ(benchmark().counts[i] - before[i], i == c.counter ? 1 : 0) << "t " << c.t << " counter " << i;
        EXPECT_FALSE(runEnd().loopDone);
    }
    int before[10];
    std::copy(benchmark().counts, benchmark().counts + 10, before);
    // Here the whole array is compared, slot 0 included, which the loop above leaves out.
    frameAt(1000, 160000); // window 10 has no counter
    EXPECT_TRUE(std::equal(benchmark().counts, benchmark().counts + 10, before));
}

TEST_F(FrameLoop, EndsAfterTheFirstFrameAt165600) {
    frameAt(5, 165599);
    EXPECT_FALSE(runEnd().loopDone);
    frameAt(5, 165600);
    EXPECT_TRUE(runEnd().loopDone);
    EXPECT_EQ(runEnd().reason, EndReason::End);
}

TEST_F(FrameLoop, DemoTimeIsRightAcrossTheClockWrap) {
    // The music started 10 ms before the 32-bit timer wrapped; 30 s later the
    // difference is still 30000 and window 3 runs.
    uint32_t start = 0xFFFFFFFFu - 9;
    int before = benchmark().counts[3];
    // The clock is set to 4294967286 + 30000, which wraps to 29990. Subtracting the start in 32
    // bits gives 30000 again.
    frameAt(start, 30000);
    EXPECT_EQ(showClock().demoTime, 30000u);
    EXPECT_EQ(benchmark().counts[3], before + 1);
}

TEST_F(FrameLoop, LeavesTheTailState) {
    frameAt(0, 500);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.9f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), fontTexture());
}

TEST_F(FrameLoop, QuitDuringTheShowEndsAfterThatFrame) {
    frameAt(0, 50000);
    EXPECT_FALSE(runEnd().loopDone);
    pushDisplayEvent(DisplayEvent::Escape); // Escape in the middle of window 4
    frameAt(0, 50010);
    EXPECT_TRUE(runEnd().loopDone);
    EXPECT_EQ(runEnd().reason, EndReason::Escape);
    // The frame that handles Escape also closes the display, so the next SetUp opens a new one and
    // rebuilds the font.
    EXPECT_FALSE(displayIsOpen());
    // The loop's own teardown after that frame only sets the flag again.
    releaseDisplay();
    EXPECT_TRUE(runEnd().quitRequested);
}
