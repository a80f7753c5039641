// Private to src/platform/: the table each display backend fills, and the
// tables there are.
#pragma once
#include "platform/display/display.h"

#include <cstddef>

struct DisplayBackendOps {
    // Opens the surface with its 800 x 600 frame target and makes the context
    // current; false with *error set to one line.
    bool (*open)(const DisplaySettings&, const char** error);
    void (*swap)(PresentKind);      // presents the frame (or, headless, paces it)
    void (*setSwapInterval)(int);   // 0 or 1 where the system can
    DisplayEvent (*poll)();         // the next event, never waiting
    void (*push)(DisplayEvent);     // an event for poll to give back (tests)
    void (*close)();                // the context and the surface go
    void* (*proc)(const char* name); // the context's entry points
};

// The front (display.cpp) picks by the backend asked for. Linux: the SDL
// window (display_sdl.cpp) and the EGL pbuffer (display_egl.cpp); Windows:
// a window of our own and a hidden one (both in display_win32.cpp, which
// shares the window class, the context and the pump between them); the
// browser: the page's canvas for both (display_web.cpp).
extern const DisplayBackendOps windowDisplayOps;
extern const DisplayBackendOps headlessDisplayOps;

// A backend whose frames may go unseen (the page's, while hidden) tells the
// front how to ask, when it opens; null (every open starts so): always seen.
void setDisplayShownQuery(bool (*shown)());

// From the window backend's timer in a loop the system holds: one frame of
// the show's hook, if it has one and none is running.
void runHeldLoopFrame();

// The window system went away: the show's handler, else one line and
// status 1.
[[noreturn]] void displayLost(const char* reason);

// Linux, SDL's X11 driver: hands a broken X connection to displayLost
// (x11_watch_sdl.cpp).
void watchX11Connection();
// Linux, SDL's Wayland driver: true, with the reason, when the window's
// connection to the compositor has broken (wayland_watch_sdl.cpp); false on
// every other driver.
struct SDL_Window;
bool waylandConnectionBroken(SDL_Window* window, char* reason, size_t size);
// True when the compositor at WAYLAND_DISPLAY answers and offers no input
// seat, where SDL's Wayland video would crash.
bool waylandLacksSeat();
// Runs start (SDL's start on the X11 driver) with standard error caught: what
// the X library writes there when the server refuses the connection ("Invalid
// MIT-MAGIC-COOKIE-1 key", "Authorization required, ...") comes back in said
// (one line, empty when it wrote nothing), not on the terminal.
bool startX11Quietly(bool (*start)(), char* said, size_t size);

// The line for a --display beyond the monitors the system has (count of
// them); the text lives until the next call.
const char* noSuchMonitor(int display, int count);
