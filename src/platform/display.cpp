// Backend dispatch, the quit flag of the signals and the renderer name.
#include "platform/display_backend.h"

#include <GL/gl.h>
#include <atomic>

namespace {
// Forwards display calls to the window or headless table chosen by the last open, and keeps one
// shared state for it. Opening comes first: swaps, swap intervals and entry-point lookups reach
// the backend only while it is open, whereas polling and pushing need just a chosen table, so they
// go on after a close or a failed open. Quit signals travel beside this state, through two
// atomics.
struct DisplayState {
    const DisplayBackendOps* ops = nullptr;
    bool open = false;
    const char* error = "";
    unsigned long presents = 0;
    DisplayApi api = DisplayApi::Gl11;
};
DisplayState displayState;
std::atomic<bool> quitSignalled{false};
// Set together with quitSignalled but never cleared, so quitSignalPending stays true after the
// pump has handed out the Quit.
std::atomic<bool> quitSeen{false};
} // namespace

// From a signal handler (or Windows' console handler thread): only atomics.
void signalQuit() {
    quitSignalled.store(true);
    quitSeen.store(true);
}

bool openPlatformDisplay(const DisplaySettings& settings) {
    displayState.ops = settings.backend == DisplayBackend::Window ? &windowDisplayOps : &headlessDisplayOps;
    displayState.error = "";
    displayState.api = settings.api;
    // Counted before the backend opens, so a failed open moves the count too: a first open that
    // fails leaves it at 1.
    ++displayState.presents;
    displayState.open = displayState.ops->open(settings, &displayState.error);
    return displayState.open;
}

const char* platformDisplayError() { return displayState.error; }
void setPlatformDisplayError(const char* message) { displayState.error = message; }
bool platformDisplayIsOpen() { return displayState.open; }

void swapPlatformDisplay(PresentKind kind) {
    if (displayState.open)
        displayState.ops->swap(kind);
    ++displayState.presents;
}

unsigned long platformPresentCount() { return displayState.presents; }

void setPlatformSwapInterval(int interval) {
    if (displayState.open)
        displayState.ops->setSwapInterval(interval);
}

DisplayEvent pollPlatformEvent() {
    // exchange reads and clears in one step: two signals before a poll give one Quit, and one
    // landing afterwards waits for the next poll.
    if (quitSignalled.exchange(false))
        return DisplayEvent::Quit;
    if (!displayState.ops)
        return DisplayEvent::None;
    return displayState.ops->poll();
}

void pushPlatformEvent(DisplayEvent event) {
    if (displayState.ops)
        displayState.ops->push(event);
}

void closePlatformDisplay() {
    if (!displayState.open)
        return;
    displayState.ops->close();
    displayState.open = false;
}

const char* platformRendererName() {
    if (!displayState.open)
        return "";
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

DisplayApi platformDisplayApi() { return displayState.api; }

void* platformGlProc(const char* name) {
    if (!displayState.open || !displayState.ops->proc)
        return nullptr;
    return displayState.ops->proc(name);
}

bool quitSignalPending() { return quitSeen.load(); }
