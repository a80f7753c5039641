// The display front: picks the window's or the headless table by the
// backend asked for, counts the presents, and names the renderer.
#include "platform/display/display_backend.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>

namespace {
struct DisplayState {
    const DisplayBackendOps* ops = nullptr;
    bool open = false;
    const char* error = "";
    unsigned long presents = 0;
    DisplayApi api = DisplayApi::Gl11;
};
DisplayState displayState;
} // namespace

namespace {
DisplayLostHandler displayLostHandler = nullptr;
} // namespace

void onDisplayLost(DisplayLostHandler handler) { displayLostHandler = handler; }

// From the backend that saw the loss; never returns.
[[noreturn]] void displayLost(const char* reason) {
    if (displayLostHandler)
        displayLostHandler(reason);
    std::fprintf(stderr, "zyn: the display went away: %s\n", reason);
    std::fflush(stderr);
    std::_Exit(1);
}

const char* noSuchMonitor(int display, int count) {
    static char message[96];
    if (count == 1)
        std::snprintf(message, sizeof message, "there is no display %d: only monitor 0 is present", display);
    else
        std::snprintf(message, sizeof message, "there is no display %d: monitors 0 ... %d are present", display,
                      count - 1);
    return message;
}

bool openPlatformDisplay(const DisplaySettings& settings) {
    displayState.ops = settings.backend == DisplayBackend::Window ? &windowDisplayOps : &headlessDisplayOps;
    displayState.error = "";
    displayState.api = settings.api;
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
    if (takeQuitSignal())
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

