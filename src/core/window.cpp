#include "core/window.h"

bool openDisplay(const DisplaySettings& settings) {
    if (!openPlatformDisplay(settings))
        return false;
    setQuitRequested(false);
    return true;
}

void pumpMessages() {
    for (;;) {
        switch (pollPlatformEvent()) {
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
    closePlatformDisplay();
    requestQuit();
}

void swapDisplay(PresentKind kind) { swapPlatformDisplay(kind); }
