// The X server's connection, watched for the SDL window: Xlib calls its I/O
// error handler when the connection breaks (the server was killed or went
// away) and would end the process there with a line of its own. This one
// hands the loss to the show (displayLost), which writes its report and ends
// with one line of its own. Kept apart from display_sdl.cpp so that Xlib's
// macros (None, Bool, Status) stay out of the display code.
#include "platform/display/display_backend.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {
int onConnectionLost(Display* display) {
    static char reason[160];
    const char* name = display ? DisplayString(display) : nullptr;
    std::snprintf(reason, sizeof reason, "the connection to the X server %s broke", name && *name ? name : "");
    displayLost(reason);
}
} // namespace

void watchX11Connection() { XSetIOErrorHandler(onConnectionLost); }
