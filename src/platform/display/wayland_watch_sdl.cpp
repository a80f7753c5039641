// The Wayland compositor's connection, for the SDL window: SDL's Wayland
// driver turns a connection that broke (the compositor died or closed it)
// into a quit event, as if the user had asked. The pump asks here whether
// the quit is that, so the show ends as with a lost X server: one line, the
// report, status 1. And SDL 2.26 cannot open its Wayland video on a
// compositor that offers no input seat (a headless one): it dereferences the
// missing seat's pointer in its mouse set-up. The compositor's globals are
// looked at first, so that such a display is refused with a line instead.
// Kept apart so that the Wayland header stays out of the display code.
#include "platform/display/display_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

bool waylandConnectionBroken(SDL_Window* window, char* reason, size_t size) {
    if (!window || SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") != 0)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND || !info.info.wl.display)
        return false;
    const int error = wl_display_get_error(info.info.wl.display);
    if (error == 0)
        return false;
    std::snprintf(reason, size, "the connection to the Wayland compositor broke (%s)", std::strerror(error));
    return true;
}

namespace {
void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "wl_seat") == 0)
        *static_cast<bool*>(data) = true;
}
void onGlobalGone(void*, wl_registry*, uint32_t) {}
const wl_registry_listener globals = {onGlobal, onGlobalGone};
} // namespace

bool waylandLacksSeat() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false; // SDL finds no compositor either, and says so
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    const bool answered = registry && wl_registry_add_listener(registry, &globals, &seat) == 0 &&
                          wl_display_roundtrip(display) >= 0;
    if (registry)
        wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && !seat;
}
