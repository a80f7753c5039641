// The SDL window path, in-process. Needs an X display (tests/e2e runs this
// program under Xvfb); without one every test is skipped.
#include "bitmap_font/bitmap_font.h"
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "platform/display/display.h"
#include "show/startup.h"
#include "show/test_hooks.h"
#include "support/gl_test.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {
class SdlDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        DisplaySettings settings;
        settings.backend = DisplayBackend::Window;
        settings.fullscreen = GetParamFullscreen();
        ASSERT_TRUE(openDisplay(settings)) << displayError();
        resetShowState();
    }
    void TearDown() override { closeDisplaySurface(); }
    virtual bool GetParamFullscreen() { return false; }
};

class SdlFullscreen : public SdlDisplay {
    bool GetParamFullscreen() override { return true; }
};
} // namespace

TEST_F(SdlDisplay, TheFrameIs800x600WithDepth) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    // What the show draws reads back from the frame target, also after a swap.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    swapDisplay();
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[1], 1.0f); // the presentation put the show's clear colour back
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<Rgba> screen = readScreen();
    EXPECT_EQ(screenPixel(screen, 799, 599).g, 255);
}

TEST_F(SdlFullscreen, ViewportIsTheFrameNotTheDesktop) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    swapDisplay();
}

TEST_F(SdlDisplay, CloseRequestAndEscapeTakeTheTeardownPath) {
    pushDisplayEvent(DisplayEvent::CloseRequest);
    pumpMessages();
    EXPECT_FALSE(displayIsOpen());
    EXPECT_TRUE(runEnd().quitRequested);
    EXPECT_EQ(runEnd().reason, EndReason::Close);
    glClear(GL_COLOR_BUFFER_BIT); // harmless after the teardown
    swapDisplay();
}

TEST_F(SdlDisplay, EscapeDuringAProgressStep) {
    buildFontTexture();
    pushDisplayEvent(DisplayEvent::Escape);
    showProgress();
    EXPECT_FALSE(displayIsOpen());
    EXPECT_EQ(runEnd().reason, EndReason::Escape);
    showProgress(); // keeps counting with no window
}

TEST_F(SdlDisplay, SdlQuitOnlyAsksToEnd) {
    pushDisplayEvent(DisplayEvent::Quit);
    pumpMessages();
    EXPECT_TRUE(runEnd().quitRequested);
    EXPECT_TRUE(displayIsOpen());
}
