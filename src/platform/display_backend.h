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

// Turns a quit from outside (SIGINT, SIGTERM, a console's Ctrl-C) into the
// next Quit event; safe to call from a signal handler or another thread.
void signalQuit();
