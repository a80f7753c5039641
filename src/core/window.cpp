#include "core/window.h"

#include "fixedgl/fixed_gl.h"
#include "fixedgl/gl.h"

#include <cstdio>

bool openDisplay(const DisplaySettings& settings) {
    if (!openDisplaySurface(settings))
        return false;
    // On OpenGL ES the show's calls go through the fixed-function layer.
    if (displayApi() == DisplayApi::Es3) {
        const char* error = "";
        if (!startFixedGl(glProcAddress, &error)) {
            static char message[200];
            std::snprintf(message, sizeof message, "cannot draw on OpenGL ES: %s", error);
            closeDisplaySurface();
            setDisplayError(message);
            return false;
        }
    }
    setQuitRequested(false);
    return true;
}

void pumpMessages() {
    for (;;) {
        switch (pollDisplayEvent()) {
        case DisplayEvent::None:
            return;
        case DisplayEvent::Escape:
            // Escape is a close request of the show's own making.
            noteEndReason(EndReason::Escape);
            releaseDisplay();
            break;
        case DisplayEvent::CloseRequest:
            noteEndReason(EndReason::Close);
            releaseDisplay();
            break;
        case DisplayEvent::Quit:
            // A quit from elsewhere: no teardown here; the loop ends and
            // tears the display down itself.
            noteEndReason(EndReason::Signal);
            requestQuit();
            break;
        }
    }
}

void releaseDisplay() {
    if (fixedGlRunning()) {
        fixedFlushBatch();
        stopFixedGl();
    }
    closeDisplaySurface();
    requestQuit();
}

void swapDisplay(PresentKind kind) {
    if (fixedGlRunning())
        fixedFlushBatch();
    const FrameSize before = frameSize();
    swapDisplaySurface(kind);
    // The page's frame follows its canvas: a present may have made it anew
    // at another size. The next frame starts on the new picture (the bodies
    // set the viewport only where they change passes, and the widths only
    // at a scale other than 1, which the new one may be), through the
    // layer, which keeps its own copy of the viewport.
    const FrameSize after = frameSize();
    if (after.width != before.width || after.height != before.height) {
        glViewport(0, 0, after.pictureWidth, after.pictureHeight);
        glScissor(0, 0, after.pictureWidth, after.pictureHeight);
        glLineWidth(after.scale);
        glPointSize(after.scale);
    }
}
