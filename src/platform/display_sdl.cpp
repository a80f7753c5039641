// Desktop display: an SDL2 window (desktop fullscreen, or an 800 x 600
// resizable window) with a compatibility OpenGL context. The show draws into
// an off-screen 800 x 600 framebuffer with a 24-bit depth buffer, so every
// viewport, capture and read-back sees exactly 800 x 600; the swap presents it
// scaled to the drawable, centred, 4:3 kept, with black bars around it. No
// display mode is switched, so the teardown has none to restore.
#include "platform/display_backend.h"

#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace {
struct SdlState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0;
    GLuint colourBuffer = 0;
    GLuint depthBuffer = 0;
    bool videoUp = false;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
};
SdlState sdl;

template <typename F> bool loadGl(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return f != nullptr;
}

bool loadFramebufferCalls() {
    return loadGl(sdl.genFramebuffers, "glGenFramebuffers") && loadGl(sdl.bindFramebuffer, "glBindFramebuffer") &&
           loadGl(sdl.deleteFramebuffers, "glDeleteFramebuffers") &&
           loadGl(sdl.genRenderbuffers, "glGenRenderbuffers") && loadGl(sdl.bindRenderbuffer, "glBindRenderbuffer") &&
           loadGl(sdl.deleteRenderbuffers, "glDeleteRenderbuffers") &&
           loadGl(sdl.renderbufferStorage, "glRenderbufferStorage") &&
           loadGl(sdl.framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           loadGl(sdl.checkFramebufferStatus, "glCheckFramebufferStatus") &&
           loadGl(sdl.blitFramebuffer, "glBlitFramebuffer");
}

bool makeFrameTarget() {
    sdl.genFramebuffers(1, &sdl.framebuffer);
    sdl.bindFramebuffer(GL_FRAMEBUFFER, sdl.framebuffer);
    sdl.genRenderbuffers(1, &sdl.colourBuffer);
    sdl.bindRenderbuffer(GL_RENDERBUFFER, sdl.colourBuffer);
    sdl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, displayWidth, displayHeight);
    sdl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sdl.colourBuffer);
    sdl.genRenderbuffers(1, &sdl.depthBuffer);
    sdl.bindRenderbuffer(GL_RENDERBUFFER, sdl.depthBuffer);
    sdl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, displayWidth, displayHeight);
    sdl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sdl.depthBuffer);
    sdl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    // A fresh context's viewport and scissor box are the window's size, which
    // on a fullscreen desktop is not 800 x 600; the show expects the frame's.
    glViewport(0, 0, displayWidth, displayHeight);
    glScissor(0, 0, displayWidth, displayHeight);
    return sdl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// SDL falls back on drivers that show nothing (offscreen, dummy) or that
// read the console's own input (evdev) when no display answers; those are
// taken only when SDL_VIDEODRIVER asks for them. Wayland is tried only where
// a session could have one, or its library prints to the terminal. Returns
// false with SDL's reason for the first driver that was tried.
bool startVideo(char* reason, size_t size) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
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
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
            return true;
        if (first && !SDL_strcmp(name, "x11"))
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
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    int display = settings.displayIndex;
    if (display < 0 || display >= SDL_GetNumVideoDisplays()) {
        int count = SDL_GetNumVideoDisplays();
        SDL_snprintf(message, sizeof message, "there is no display %d: monitors 0 ... %d are present", display,
                     count - 1);
        if (count == 1)
            SDL_snprintf(message, sizeof message, "there is no display %d: only monitor 0 is present", display);
        *error = message;
        return false;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
    // Fullscreen asks for the desktop's own size at the display's origin as
    // well, so that the window covers the screen even where no window manager
    // carries out the fullscreen request (a bare X server).
    int x = SDL_WINDOWPOS_CENTERED_DISPLAY(display), y = x, width = displayWidth, height = displayHeight;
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
    if (!sdl.context || SDL_GL_MakeCurrent(sdl.window, sdl.context) != 0) {
        SDL_snprintf(message, sizeof message, "cannot create the OpenGL context: %s", SDL_GetError());
        *error = message;
        return false;
    }
    if (!loadFramebufferCalls() || !makeFrameTarget()) {
        *error = "cannot create the 800 x 600 frame target (no framebuffer objects in this OpenGL)";
        return false;
    }
    return true;
}

// Presents the frame target. The show relies on its own clear colour, colour
// mask and scissor state, so the bars are cleared with those saved and put back.
void sdlSwap() {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(sdl.window, &width, &height);
    int w = width, h = width * 3 / 4;
    if (h > height) {
        h = height;
        w = height * 4 / 3;
    }
    int x = (width - w) / 2, y = (height - h) / 2;

    GLfloat clear[4];
    GLboolean mask[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    sdl.bindFramebuffer(GL_READ_FRAMEBUFFER, sdl.framebuffer);
    sdl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    sdl.blitFramebuffer(0, 0, displayWidth, displayHeight, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                        w == displayWidth && h == displayHeight ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(sdl.window);
    sdl.bindFramebuffer(GL_FRAMEBUFFER, sdl.framebuffer);

    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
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
        sdl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        sdl.deleteFramebuffers(1, &sdl.framebuffer);
        sdl.deleteRenderbuffers(1, &sdl.colourBuffer);
        sdl.deleteRenderbuffers(1, &sdl.depthBuffer);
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

const DisplayBackendOps sdlDisplayOps = {sdlOpen, sdlSwap, sdlInterval, sdlPoll, sdlPush, sdlClose};
