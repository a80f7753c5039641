// Desktop display: an SDL2 window (desktop fullscreen, or an 800 x 600
// resizable window) with a compatibility OpenGL context. The show draws into
// an off-screen 800 x 600 framebuffer with a 24-bit depth buffer (or --size's;
// under --size native the drawable's, made anew when the drawable changes
// size), so every viewport, capture and read-back sees exactly the frame; the
// swap presents it scaled to the drawable, centred, 4:3 kept, with black bars
// around it. No
// display mode is switched, so the teardown has none to restore. Supports
// desktop OpenGL and OpenGL ES 3 contexts, any monitor SDL sees, and a lost
// X server (x11_watch_sdl.cpp). Lacks: nothing the show asks of it.
#include "platform/display/display_backend.h"

#include "platform/display/frame_target.h"

#include <SDL2/SDL.h>

namespace {
struct SdlState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    FrameTarget target;
    bool follows = false; // --size native: the frame follows the drawable's size
    bool videoUp = false;
};
SdlState sdl;

void* sdlProc(const char* name) { return SDL_GL_GetProcAddress(name); }

char waylandBreak[160];
const char* const seatlessCompositor = "the Wayland compositor offers no input seat (keyboard or pointer), "
                                       "which SDL's Wayland video needs";

// SDL falls back on drivers that show nothing (offscreen, dummy) or that
// read the console's own input (evdev) when no display answers; those are
// taken only when SDL_VIDEODRIVER asks for them. Wayland is tried only where
// a session could have one, or its library prints to the terminal. Returns
// false with SDL's reason for the first driver that was tried.
bool startVideo(char* reason, size_t size) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        if (!SDL_strcasecmp(asked, "wayland") && waylandLacksSeat()) {
            SDL_snprintf(reason, size, "%s", seatlessCompositor);
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
            return true;
        SDL_snprintf(reason, size, "%s", SDL_GetError());
        return false;
    }
    SDL_snprintf(reason, size, "%s", "DISPLAY is not set and no other display is present");
    bool first = true;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!SDL_strcmp(name, "offscreen") || !SDL_strcmp(name, "dummy") || !SDL_strcmp(name, "evdev"))
            continue;
        if (!SDL_strcmp(name, "wayland") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("XDG_RUNTIME_DIR"))
            continue;
        if (!SDL_strcmp(name, "x11") && !SDL_getenv("DISPLAY"))
            continue;
        if (!SDL_strcmp(name, "wayland") && waylandLacksSeat()) {
            if (first)
                SDL_snprintf(reason, size, "%s", seatlessCompositor);
            first = false;
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
        const bool x11 = !SDL_strcmp(name, "x11");
        // A server that refuses the connection (a wrong XAUTHORITY) is told
        // apart from one that does not answer by what the X library says.
        char said[160] = "";
        auto initVideo = [] { return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; };
        // Wayland's libraries write to the terminal too (libdecor without its
        // plugin: "No plugins found, falling back on no decorations").
        const bool quiet = x11 || !SDL_strcmp(name, "wayland");
        if (quiet ? startX11Quietly(initVideo, said, sizeof said) : initVideo())
            return true;
        if (first && x11 && said[0])
            SDL_snprintf(reason, size, "the X server at DISPLAY=%s refused the connection (%s); is XAUTHORITY right?",
                         SDL_getenv("DISPLAY"), said);
        else if (first && x11)
            SDL_snprintf(reason, size, "DISPLAY=%s does not answer", SDL_getenv("DISPLAY"));
        else if (first && !SDL_strcmp(name, "wayland"))
            SDL_snprintf(reason, size, "%s: %s", name, SDL_GetError());
        first = false;
    }
    return false;
}

bool sdlOpen(const DisplaySettings& settings, const char** error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SIGINT/SIGTERM are ours
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    static char message[320];
    char reason[256];
    if (!startVideo(reason, sizeof reason)) {
        SDL_snprintf(message, sizeof message, "cannot open the display: %s", reason);
        *error = message;
        return false;
    }
    sdl.videoUp = true;
    if (!SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11"))
        watchX11Connection();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (settings.api == DisplayApi::Es3) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }

    int display = settings.displayIndex;
    if (display < 0 || display >= SDL_GetNumVideoDisplays()) {
        *error = noSuchMonitor(display, SDL_GetNumVideoDisplays());
        return false;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
    // Fullscreen asks for the desktop's own size at the display's origin as
    // well, so that the window covers the screen even where no window manager
    // carries out the fullscreen request (a bare X server).
    int x = SDL_WINDOWPOS_CENTERED_DISPLAY(display), y = x, width = displayWidth, height = displayHeight;
    // A --window of a given frame size opens at that size (it scales as any).
    if (!settings.fullscreen && settings.frameWidth > 0)
        width = settings.frameWidth, height = settings.frameHeight;
    SDL_DisplayMode desktop{};
    SDL_Rect bounds{};
    if (settings.fullscreen && SDL_GetDesktopDisplayMode(display, &desktop) == 0 &&
        SDL_GetDisplayBounds(display, &bounds) == 0) {
        x = bounds.x, y = bounds.y, width = desktop.w, height = desktop.h;
    }
    sdl.window = SDL_CreateWindow("zyn", x, y, width, height, flags);
    if (!sdl.window) {
        SDL_snprintf(message, sizeof message, "cannot open the display: %s", SDL_GetError());
        *error = message;
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_RaiseWindow(sdl.window);
    sdl.context = SDL_GL_CreateContext(sdl.window);
    if (!sdl.context && settings.api == DisplayApi::Gl11) {
        // An OpenGL older than 2.1 (Mesa told to be 1.1, say) refuses the
        // versioned request; the plain one takes what the driver has.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        sdl.context = SDL_GL_CreateContext(sdl.window);
    }
    if (!sdl.context || SDL_GL_MakeCurrent(sdl.window, sdl.context) != 0) {
        SDL_snprintf(message, sizeof message, "cannot create the OpenGL%s context: %s",
                     settings.api == DisplayApi::Es3 ? " ES 3" : "", SDL_GetError());
        *error = message;
        return false;
    }
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(sdl.window, &drawableWidth, &drawableHeight);
    int frameWidth = settings.frameWidth, frameHeight = settings.frameHeight;
    sdl.follows = frameWidth < 0;
    if (sdl.follows)
        followedFrame(drawableWidth, drawableHeight, frameWidth, frameHeight);
    if (!openFrameTarget(sdl.target, sdlProc, drawableWidth, drawableHeight, frameWidth, frameHeight, error))
        return false;
    // Drawn straight into the window, the frame is not scaled: the window
    // keeps at least its size.
    if (sdl.target.path == FramePath::BackBuffer && !settings.fullscreen)
        SDL_SetWindowMinimumSize(sdl.window, displayWidth, displayHeight);
    return true;
}

// Under --size native a show frame's present remakes the frame where the
// drawable has another size now (the window resized, fullscreen granted
// late); start-up's progress screen builds on its last frame, so it keeps
// the frame it has.
void sdlSwap(PresentKind kind) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(sdl.window, &width, &height);
    presentFrameTarget(sdl.target, width, height);
    SDL_GL_SwapWindow(sdl.window);
    const char* error = "";
    if (sdl.follows && kind == PresentKind::ShowFrame && !followDrawable(sdl.target, sdlProc, width, height, &error))
        displayLost(error);
    bindFrameTargetAgain(sdl.target);
}

void sdlInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

DisplayEvent sdlPoll() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE)
                return DisplayEvent::Escape;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                return DisplayEvent::CloseRequest;
            break;
        case SDL_QUIT:
            // SDL's Wayland driver turns a broken connection to the
            // compositor into a quit; that is a lost display, not a request.
            if (waylandConnectionBroken(sdl.window, waylandBreak, sizeof waylandBreak))
                displayLost(waylandBreak);
            return DisplayEvent::Quit;
        default:
            break; // every other key, the mouse and the rest: no effect
        }
    }
    return DisplayEvent::None;
}

void sdlPush(DisplayEvent e) {
    SDL_Event event{};
    switch (e) {
    case DisplayEvent::Escape:
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_ESCAPE;
        event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        event.key.state = SDL_PRESSED;
        break;
    case DisplayEvent::CloseRequest:
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = sdl.window ? SDL_GetWindowID(sdl.window) : 0;
        break;
    case DisplayEvent::Quit:
        event.type = SDL_QUIT;
        break;
    case DisplayEvent::None:
        return;
    }
    SDL_PushEvent(&event);
}

void sdlClose() {
    if (sdl.context) {
        closeFrameTarget(sdl.target);
        SDL_GL_MakeCurrent(sdl.window, nullptr);
        SDL_GL_DeleteContext(sdl.context);
        sdl.context = nullptr;
    }
    if (sdl.window) {
        SDL_DestroyWindow(sdl.window);
        sdl.window = nullptr;
    }
    if (sdl.videoUp) {
        // The event subsystem stays up so that the pump still drains the queue.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdl.videoUp = false;
    }
}
} // namespace

const DisplayBackendOps windowDisplayOps = {
    .open = sdlOpen,
    .swap = sdlSwap,
    .setSwapInterval = sdlInterval,
    .poll = sdlPoll,
    .push = sdlPush,
    .close = sdlClose,
    .proc = sdlProc,
};
