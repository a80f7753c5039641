// The X server's connection, watched for the SDL window: Xlib calls its I/O
// error handler when the connection breaks (the server was killed or went
// away) and would end the process there with a line of its own. This one
// hands the loss to the show (displayLost), which writes its report and ends
// with one line of its own. A protocol error (another program destroyed the
// window: BadDrawable at the next swap) would end the process with Xlib's
// lines too; it goes the same way, named by the X library's text. SDL and
// GL that expect an error of a call put a handler of their own around it,
// and this one back after it. Kept apart from display_sdl.cpp so that Xlib's
// macros (None, Bool, Status) stay out of the display code.
#include "platform/display/display_backend.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

namespace {
int onConnectionLost(Display* display) {
    static char reason[160];
    const char* name = display ? DisplayString(display) : nullptr;
    std::snprintf(reason, sizeof reason, "the connection to the X server %s broke", name && *name ? name : "");
    displayLost(reason);
}
int onProtocolError(Display* display, XErrorEvent* event) {
    static char reason[256];
    char text[120] = "";
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::snprintf(reason, sizeof reason, "the X server refused a request of the window's (%s, request %d)", text,
                  static_cast<int>(event->request_code));
    displayLost(reason);
}
} // namespace

void watchX11Connection() {
    XSetIOErrorHandler(onConnectionLost);
    XSetErrorHandler(onProtocolError);
}

bool startX11Quietly(bool (*start)(), char* said, size_t size) {
    said[0] = '\0';
    // A file rather than a pipe: nothing the library writes can fill it and
    // hold the start up. Without one, the start runs as it is.
    std::fflush(stderr);
    FILE* caught = std::tmpfile();
    const int saved = caught ? dup(STDERR_FILENO) : -1;
    if (saved < 0 || dup2(fileno(caught), STDERR_FILENO) < 0) {
        if (saved >= 0)
            close(saved);
        if (caught)
            std::fclose(caught);
        return start();
    }
    const bool started = start();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(caught);
    size_t n = std::fread(said, 1, size - 1, caught);
    std::fclose(caught);
    said[n] = '\0';
    // One line: the lines joined, without the last line's end.
    for (size_t i = 0; i < n; ++i)
        if (said[i] == '\n' || said[i] == '\r')
            said[i] = i + 1 < n ? ' ' : '\0';
    while (n > 0 && (said[n - 1] == ' ' || said[n - 1] == '\0'))
        said[--n] = '\0';
    return started;
}
