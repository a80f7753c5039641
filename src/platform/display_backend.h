// Private to src/platform/: the function table each display backend fills.
#pragma once
#include "platform/display.h"

struct DisplayBackendOps {
    bool (*open)(const DisplaySettings&, const char** error);
    void (*swap)(PresentKind);
    void (*setSwapInterval)(int);
    DisplayEvent (*poll)();
    void (*push)(DisplayEvent);
    void (*close)();
    void* (*proc)(const char* name); // the context's entry points
};

// Linux: the SDL window and the EGL pbuffer; Windows: a window of our own and
// a hidden one (display_win32.cpp).
extern const DisplayBackendOps windowDisplayOps;
extern const DisplayBackendOps headlessDisplayOps;

// From the window backend's timer in a loop the system holds: one frame of
// the show's hook, if it has one and none is running.
void runHeldLoopFrame();

// The window system went away: the show's handler, else one line and
// status 1.
[[noreturn]] void displayLost(const char* reason);

// Linux, SDL's X11 driver: hands a broken X connection to displayLost
// (x11_watch_sdl.cpp).
void watchX11Connection();

// The line for a --display beyond the monitors the system has (count of
// them); the text lives until the next call.
const char* noSuchMonitor(int display, int count);
