#include "core/window.h"

#include "core/state.h"
#include "fixedgl/fixed_gl.h"

#include <cstdio>

EndReason endReason = EndReason::None;

const char* endReasonName(EndReason reason) {
    switch (reason) {
    case EndReason::End: return "end";
    case EndReason::Escape: return "escape";
    case EndReason::Close: return "close";
    case EndReason::Signal: return "signal";
    case EndReason::None: break;
    }
    return "none";
}

namespace {
void noteEnd(EndReason reason) {
    if (endReason == EndReason::None)
        endReason = reason;
}
} // namespace

bool openDisplay(const DisplaySettings& settings) {
    if (!openPlatformDisplay(settings))
        return false;
    // On OpenGL ES the show's calls go through the fixed-function layer.
    if (platformDisplayApi() == DisplayApi::Es3) {
        const char* error = "";
        if (!startFixedGl(platformGlProc, &error)) {
            static char message[200];
            std::snprintf(message, sizeof message, "cannot draw on OpenGL ES: %s", error);
            closePlatformDisplay();
            setPlatformDisplayError(message);
            return false;
        }
    }
    quitRequested = false;
    return true;
}

void pumpMessages() {
    for (;;) {
        switch (pollPlatformEvent()) {
        case DisplayEvent::None:
            return;
        case DisplayEvent::Escape:
            // Escape is a close request of the show's own making.
            noteEnd(EndReason::Escape);
            releaseDisplay();
            break;
        case DisplayEvent::CloseRequest:
            noteEnd(EndReason::Close);
            releaseDisplay();
            break;
        case DisplayEvent::Quit:
            // A quit from elsewhere: no teardown here; the loop ends and
            // tears the display down itself.
            noteEnd(EndReason::Signal);
            quitRequested = true;
            break;
        }
    }
}

void releaseDisplay() {
    if (fixedGlRunning()) {
        fixedFlushBatch();
        stopFixedGl();
    }
    closePlatformDisplay();
    quitRequested = true;
}

void swapDisplay(PresentKind kind) {
    if (fixedGlRunning())
        fixedFlushBatch();
    swapPlatformDisplay(kind);
}
