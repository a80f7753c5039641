// Private to src/platform/: the function table each display backend fills.
#pragma once
#include "platform/display.h"

struct DisplayBackendOps {
    bool (*open)(const DisplaySettings&, const char** error);
    void (*swap)();
    void (*setSwapInterval)(int);
    DisplayEvent (*poll)();
    void (*push)(DisplayEvent);
    void (*close)();
};

extern const DisplayBackendOps sdlDisplayOps;
extern const DisplayBackendOps eglDisplayOps;
