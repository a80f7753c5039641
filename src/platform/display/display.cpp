// The display front: picks the window's or the headless table by the
// backend asked for, counts the presents, and names the renderer.
#include "platform/display/display_backend.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>

namespace {
// The front's whole state: the backend in use and what it says, the present
// count, and the hooks the floors above hand in.
struct DisplayState {
    // Null only before the first open. A close or a failed open leaves it set, so pollDisplayEvent
    // and pushDisplayEvent still reach that backend.
    const DisplayBackendOps* ops = nullptr;
    bool open = false;
    const char* error = "";
    unsigned long presents = 0;
    DisplayApi api = DisplayApi::Gl11;
    DisplayLostHandler lostHandler = nullptr;
    PresentStateReader presentStateReader = nullptr;
    HeldLoopFrame heldLoopFrame = nullptr;
    unsigned long heldLoopFrames = 0;
    bool inHeldLoopFrame = false;
    bool (*shown)() = nullptr; // setDisplayShownQuery
};
DisplayState displayState;
} // namespace

void onDisplayLost(DisplayLostHandler handler) { displayState.lostHandler = handler; }
void onPresentStateRead(PresentStateReader reader) { displayState.presentStateReader = reader; }
PresentStateReader presentStateReader() { return displayState.presentStateReader; }

void onHeldLoopFrame(HeldLoopFrame frame) { displayState.heldLoopFrame = frame; }
unsigned long heldLoopFrameCount() { return displayState.heldLoopFrames; }

void runHeldLoopFrame() {
    // The flag stops nesting: if the hook's own work leads back here, the inner call returns
    // without running or counting a frame.
    if (!displayState.heldLoopFrame || displayState.inHeldLoopFrame)
        return;
    displayState.inHeldLoopFrame = true;
    displayState.heldLoopFrame();
    ++displayState.heldLoopFrames;
    displayState.inHeldLoopFrame = false;
}

// From the backend that saw the loss; never returns.
[[noreturn]] void displayLost(const char* reason) {
    // A handler that returns does not bring the caller back: control falls through to the message
    // and the exit below.
    if (displayState.lostHandler)
        displayState.lostHandler(reason);
    std::fprintf(stderr, "zyn: the display went away: %s\n", reason);
    std::fflush(stderr);
    // _Exit runs no atexit handlers or static destructors, which might still call into the lost
    // window system. It need not flush stdio either, hence the fflush before it.
    std::_Exit(1);
}

const char* noSuchMonitor(int display, int count) {
    // Static because the pointer outlives the call: sdlOpen hands it on as the open's error, and
    // displayError returns it later.
    static char message[96];
    if (count == 1)
        std::snprintf(message, sizeof message, "there is no display %d: only monitor 0 is present", display);
    else
        std::snprintf(message, sizeof message, "there is no display %d: monitors 0 ... %d are present", display,
                      count - 1);
    return message;
}

bool openDisplaySurface(const DisplaySettings& settings) {
    displayState.ops = settings.backend == DisplayBackend::Window ? &windowDisplayOps : &headlessDisplayOps;
    displayState.error = "";
    displayState.api = settings.api;
    // Comes before the backend's open, so even a failed one makes an earlier note of the count
    // stale: noted at 7, it now reads 8.
    ++displayState.presents;
    // Must precede the open, during which a backend may set its own query; clearing afterwards
    // would wipe that out, and not clearing would leave the previous display's query answering.
    displayState.shown = nullptr;
    displayState.open = displayState.ops->open(settings, &displayState.error);
    return displayState.open;
}

const char* displayError() { return displayState.error; }
void setDisplayError(const char* message) { displayState.error = message; }
bool displayIsOpen() { return displayState.open; }

void swapDisplaySurface(PresentKind kind) {
    if (displayState.open)
        displayState.ops->swap(kind);
    ++displayState.presents;
}

unsigned long displayPresentCount() { return displayState.presents; }

void setDisplaySwapInterval(int interval) {
    if (displayState.open)
        displayState.ops->setSwapInterval(interval);
}

void setDisplayShownQuery(bool (*shown)()) { displayState.shown = shown; }
bool displayShowsFrames() { return !displayState.open || !displayState.shown || displayState.shown(); }

DisplayEvent pollDisplayEvent() {
    // Asked ahead of the table check and the backend's queue, so a signal gives Quit even before
    // the first open and overtakes events already waiting.
    if (takeQuitSignal())
        return DisplayEvent::Quit;
    if (!displayState.ops)
        return DisplayEvent::None;
    return displayState.ops->poll();
}

void pushDisplayEvent(DisplayEvent event) {
    if (displayState.ops)
        displayState.ops->push(event);
}

void closeDisplaySurface() {
    if (!displayState.open)
        return;
    displayState.ops->close();
    displayState.open = false;
}

const char* rendererName() {
    if (!displayState.open)
        return "";
    // glGetString needs a current context, which the open check above stands for; a null result
    // becomes "", so callers can print it unchecked.
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

DisplayApi displayApi() { return displayState.api; }

void* glProcAddress(const char* name) {
    // A table may leave proc null; the lookup then gives null, as it does for a closed display.
    if (!displayState.open || !displayState.ops->proc)
        return nullptr;
    return displayState.ops->proc(name);
}

