// The message pump and the teardown, on the headless display.
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "platform/display/display.h"
#include "show/startup.h"
#include "show/test_hooks.h"
#include "support/gl_test.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {
void freshDisplay() {
    // The quit and signal tests leave their display open, so it is closed before a new one is set
    // up.
    if (displayIsOpen())
        closeDisplaySurface();
    useHeadlessDisplay();
    resetShowState();
}
} // namespace

TEST(Window, EscapeAndCloseTearDownAndQuit) {
    const struct {
        DisplayEvent event;
        EndReason reason;
    } cases[] = {{DisplayEvent::Escape, EndReason::Escape}, {DisplayEvent::CloseRequest, EndReason::Close}};
    for (auto c : cases) {
        freshDisplay();
        pushDisplayEvent(c.event);
        pumpMessages();
        EXPECT_FALSE(displayIsOpen());
        EXPECT_TRUE(runEnd().quitRequested);
        EXPECT_EQ(runEnd().reason, c.reason);
        // Later GL calls, swaps and a second teardown are harmless.
        glClear(GL_COLOR_BUFFER_BIT);
        swapDisplay();
        releaseDisplay();
        EXPECT_TRUE(runEnd().quitRequested);
    }
}

TEST(Window, QuitFromElsewhereSetsTheFlagWithoutTeardown) {
    freshDisplay();
    pushDisplayEvent(DisplayEvent::Quit);
    pumpMessages();
    EXPECT_TRUE(runEnd().quitRequested);
    EXPECT_TRUE(displayIsOpen());
    EXPECT_EQ(runEnd().reason, EndReason::Signal);
}

TEST(Window, SignalsArriveAsQuit) {
    freshDisplay();
    // The handlers go in before the raise; by default either signal would end the test process.
    installQuitSignals();
    for (int sig : {SIGINT, SIGTERM}) {
        // Reset for each signal, so that SIGTERM cannot pass on the flag SIGINT left set.
        resetShowState();
        // raise returns only after the handler has run, so the pump below already finds the
        // signal.
        std::raise(sig);
        pumpMessages();
        EXPECT_TRUE(runEnd().quitRequested) << sig;
        EXPECT_TRUE(displayIsOpen());
    }
}

TEST(Window, EscapeDuringPrecalculationIsHandledByTheNextProgressStep) {
    freshDisplay();
    // Compared as a difference, because the count may not start at zero here.
    int32_t before = progressSteps();
    pushDisplayEvent(DisplayEvent::Escape);
    EXPECT_TRUE(displayIsOpen()); // nothing happens between steps
    // The step itself handles the queued Escape; this test never calls pumpMessages.
    showProgress();
    EXPECT_FALSE(displayIsOpen());
    EXPECT_TRUE(runEnd().quitRequested);
    // Later steps keep counting without a display.
    showProgress();
    showProgress();
    // One step that tore the display down, plus two without it.
    EXPECT_EQ(progressSteps(), before + 3);
}
