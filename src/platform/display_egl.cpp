// Headless display: an 800 x 600 EGL pbuffer on Mesa's surfaceless platform
// (llvmpipe where there is no GPU), with a desktop OpenGL context. There is
// nothing to present and no window events; pushed events (tests) come back
// from a small queue.
#include "platform/display_backend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <deque>

namespace {
struct EglState {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    std::deque<DisplayEvent> pushed;
};
EglState egl;

EGLDisplay surfacelessDisplay() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY)
            return d;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

bool eglOpen(const DisplaySettings&, const char** error) {
    egl.display = surfacelessDisplay();
    if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, nullptr, nullptr)) {
        *error = "cannot open the off-screen display (EGL initialisation failed)";
        return false;
    }
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config{};
    EGLint configs = 0;
    if (!eglChooseConfig(egl.display, configAttributes, &config, 1, &configs) || configs < 1) {
        *error = "cannot open the off-screen display (no RGBA8 + depth 24 pbuffer config)";
        return false;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, displayWidth, EGL_HEIGHT, displayHeight, EGL_NONE};
    egl.surface = eglCreatePbufferSurface(egl.display, config, surfaceAttributes);
    if (egl.surface == EGL_NO_SURFACE) {
        *error = "cannot open the off-screen display (pbuffer creation failed)";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = "cannot open the off-screen display (no desktop OpenGL in EGL)";
        return false;
    }
    egl.context = eglCreateContext(egl.display, config, EGL_NO_CONTEXT, nullptr);
    if (egl.context == EGL_NO_CONTEXT) {
        *error = "cannot open the off-screen display (context creation failed)";
        return false;
    }
    if (!eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) {
        *error = "cannot open the off-screen display (context cannot be made current)";
        return false;
    }
    return true;
}

// A pbuffer's swap shows nothing and waits for nothing, so without the finish
// the renderer queues frame after frame and a headless run counts frames
// issued, not drawn (and pays for them all at once later, in one frame of a
// minute or more). Finishing here makes a headless frame cost what it draws.
void eglSwap() {
    eglSwapBuffers(egl.display, egl.surface);
    glFinish();
}
void eglInterval(int interval) { eglSwapInterval(egl.display, interval); }

DisplayEvent eglPoll() {
    if (egl.pushed.empty())
        return DisplayEvent::None;
    DisplayEvent e = egl.pushed.front();
    egl.pushed.pop_front();
    return e;
}

void eglPush(DisplayEvent e) { egl.pushed.push_back(e); }

void eglClose() {
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl.display, egl.context);
    eglDestroySurface(egl.display, egl.surface);
    egl.context = EGL_NO_CONTEXT;
    egl.surface = EGL_NO_SURFACE;
    // The EGL display stays initialised: a later open (tests) reuses it.
}
} // namespace

const DisplayBackendOps eglDisplayOps = {eglOpen, eglSwap, eglInterval, eglPoll, eglPush, eglClose};
