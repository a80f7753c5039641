// The precalculation progress display: a grey frame, a lighter bar that grows
// with the step count and the percentage line under it.
#include "bitmap_font/progress_display.h"

#include "bitmap_font/bitmap_font.h"
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"

#include <cstdio>
#include <cstring>

namespace {
// The frame, the bar and the line, over whatever the target holds.
void drawProgressParts(int32_t c) {
    glColor3f(0.5f, 0.5f, 0.5f);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glVertex2f(-0.95f, 0.1f);
    glVertex2f(0.95f, 0.1f);
    glVertex2f(0.95f, -0.1f);
    glVertex2f(-0.95f, -0.1f);
    glEnd();
    // 150 steps fill the frame's inner width (1.88 / 150 is about 1 / 79.9).
    float right = static_cast<float>(c / 79.9 - 0.94);
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_QUADS);
    glVertex2f(-0.94f, 0.09f);
    glVertex2f(right, 0.09f);
    glVertex2f(right, -0.09f);
    glVertex2f(-0.94f, -0.09f);
    glEnd();
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    std::snprintf(scratchBuffers().text, textScratchSize, "Please wait! Calculating : [%3.2f] percent.",
                  static_cast<double>(c) / 1.5);
    drawText(scratchBuffers().text, false, 150, 55);
}

// What the frame target held after the last step's two presents: that
// step's screen, cleared to that colour, unless something was presented or
// the display opened since (the present count moved).
struct HeldScreen {
    unsigned long presentCount = 0;
    bool valid = false;
    int32_t step = 0;
    GLfloat clearColour[4] = {};
};

struct ProgressState {
    int32_t stepsMade = 0; // since start-up, or since a test set the count
    HeldScreen held;
};
ProgressState progress;

// Step c may be drawn over it: nothing else was shown since, the clear
// colour is the same, and c lies past it (a count set back would draw a
// shorter line over a longer one).
bool targetHoldsStepBefore(int32_t c, const GLfloat clearColour[4]) {
    return progress.held.valid && progress.held.presentCount == displayPresentCount() && c > progress.held.step &&
           std::memcmp(progress.held.clearColour, clearColour, sizeof progress.held.clearColour) == 0;
}
} // namespace

int32_t progressSteps() { return progress.stepsMade; }
void setProgressSteps(int32_t count) { progress.stepsMade = count; }

void drawProgressScreen(int32_t c) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawProgressParts(c);
}

// Two presents of the same picture, so that both colour buffers of a window
// show it. The frame target keeps its pixels between presents, so the second
// present shows it again without drawing. And when the target still holds
// the last step's screen, drawing the frame, the bar and the line over it
// gives the very pixels of a cleared redraw: the frame covers the old bar,
// the bar and the line only grow (the count only rises), each glyph cell is
// drawn whole, and the depth buffer is neither tested nor written. That
// spares a software renderer two full-screen clears per step, most of what
// start-up spends on the screen.
void showProgress() {
    int32_t c = ++progress.stepsMade;
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    if (targetHoldsStepBefore(c, clearColour))
        drawProgressParts(c);
    else
        drawProgressScreen(c);
    for (int frame = 0; frame < 2; ++frame) {
        swapDisplay(PresentKind::StartupFrame);
        pumpMessages();
    }
    progress.held.valid = true;
    progress.held.step = c;
    progress.held.presentCount = displayPresentCount();
    std::memcpy(progress.held.clearColour, clearColour, sizeof progress.held.clearColour);
}
