// Headless display: an EGL pbuffer on Mesa's surfaceless platform (llvmpipe
// where there is no GPU), with a desktop OpenGL context, drawing into the
// 800 x 600 frame target that the windows draw into (frame_target.h says
// why). There is nothing to present and no window events; pushed events
// (tests) come back from a small queue. Supports desktop OpenGL and OpenGL
// ES 3 contexts. Lacks: a picture anyone sees, and window events.
#include "platform/display/display_backend.h"
#include "platform/display/frame_target.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <cstdint>
#include <cstring>
#include <deque>

namespace {
struct EglState {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    FrameTarget target;
    std::deque<DisplayEvent> pushed;
    // Sync objects, when the context has them: the frame before the newest
    // is waited for, so one frame is drawn while the next is issued.
    using FenceSync = void* (*)(GLenum, GLbitfield);
    using ClientWaitSync = GLenum (*)(void*, GLbitfield, uint64_t);
    using DeleteSync = void (*)(void*);
    FenceSync fenceSync = nullptr;
    ClientWaitSync clientWaitSync = nullptr;
    DeleteSync deleteSync = nullptr;
    void* inFlight = nullptr;
};
EglState egl;

void* eglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

constexpr GLenum syncGpuCommandsComplete = 0x9117;
constexpr GLbitfield syncFlushCommands = 0x1;
constexpr uint64_t waitForever = ~0ull;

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

bool eglOpen(const DisplaySettings& settings, const char** error) {
    const bool es = settings.api == DisplayApi::Es3;
    egl.display = surfacelessDisplay();
    if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, nullptr, nullptr)) {
        *error = "cannot open the off-screen display (EGL initialisation failed)";
        return false;
    }
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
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
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        *error = es ? "cannot open the off-screen display (no OpenGL ES in EGL)"
                    : "cannot open the off-screen display (no desktop OpenGL in EGL)";
        return false;
    }
    const EGLint es3Attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    egl.context = eglCreateContext(egl.display, config, EGL_NO_CONTEXT, es ? es3Attributes : nullptr);
    if (egl.context == EGL_NO_CONTEXT) {
        *error = "cannot open the off-screen display (context creation failed)";
        return false;
    }
    if (!eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) {
        *error = "cannot open the off-screen display (context cannot be made current)";
        return false;
    }
    if (!openFrameTarget(egl.target, eglProc, displayWidth, displayHeight, error))
        return false;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Sync objects are core in ES 3.0.
    if (es || (extensions && std::strstr(extensions, "GL_ARB_sync"))) {
        egl.fenceSync = reinterpret_cast<EglState::FenceSync>(eglGetProcAddress("glFenceSync"));
        egl.clientWaitSync = reinterpret_cast<EglState::ClientWaitSync>(eglGetProcAddress("glClientWaitSync"));
        egl.deleteSync = reinterpret_cast<EglState::DeleteSync>(eglGetProcAddress("glDeleteSync"));
        if (!egl.fenceSync || !egl.clientWaitSync || !egl.deleteSync)
            egl.fenceSync = nullptr;
    }
    return true;
}

// A pbuffer's swap shows nothing and waits for nothing, so without a wait
// the renderer queues frame after frame and a headless run counts frames
// issued, not drawn (and pays for them all at once later, in one frame of a
// minute or more). Here a frame is handed to the renderer and the one before
// it waited for, as a window's double buffer does: a headless frame costs
// what it draws, and the renderer's threads draw one frame while the next is
// issued. Without sync objects every frame is finished. A start-up frame is
// drawn with the next one.
void eglSwap(PresentKind kind) {
    if (kind == PresentKind::StartupFrame)
        return;
    eglSwapBuffers(egl.display, egl.surface);
    if (!egl.fenceSync) {
        glFinish();
        return;
    }
    void* newest = egl.fenceSync(syncGpuCommandsComplete, 0);
    glFlush();
    if (egl.inFlight) {
        egl.clientWaitSync(egl.inFlight, syncFlushCommands, waitForever);
        egl.deleteSync(egl.inFlight);
    }
    egl.inFlight = newest;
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
    if (egl.inFlight) {
        egl.deleteSync(egl.inFlight);
        egl.inFlight = nullptr;
    }
    closeFrameTarget(egl.target);
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl.display, egl.context);
    eglDestroySurface(egl.display, egl.surface);
    egl.context = EGL_NO_CONTEXT;
    egl.surface = EGL_NO_SURFACE;
    // The EGL display stays initialised: a later open (tests) reuses it.
}
} // namespace

const DisplayBackendOps headlessDisplayOps = {
    .open = eglOpen,
    .swap = eglSwap,
    .setSwapInterval = eglInterval,
    .poll = eglPoll,
    .push = eglPush,
    .close = eglClose,
    .proc = eglProc,
};
