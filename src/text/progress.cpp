// The precalculation progress display: a grey frame, a lighter bar that grows
// with the step count and the percentage line under it.
#include "text/progress.h"

#include "core/state.h"
#include "core/window.h"
#include "text/font.h"

#include <GL/gl.h>
#include <cstdio>

int32_t progressSteps = 0;

void drawProgressScreen(int32_t c) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    std::snprintf(textScratch, textScratchSize, "Please wait! Calculating : [%3.2f] percent.",
                  static_cast<double>(c) / 1.5);
    drawText(textScratch, false, 150, 55);
}

void showProgress() {
    int32_t c = ++progressSteps;
    for (int frame = 0; frame < 2; ++frame) {
        drawProgressScreen(c);
        swapDisplay();
        pumpMessages();
    }
}
