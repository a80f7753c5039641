// Windows display: the window class "zyn", a WGL context with the designed
// pixel format, the PeekMessage pump and the window procedure. The show draws
// into an off-screen 800 x 600 framebuffer with a 24-bit depth buffer, as on
// Linux; the swap presents it scaled into the window's client area, centred,
// 4:3 kept, with black bars. Fullscreen is a borderless window the size of the
// monitor (no display mode is switched, so none is restored); --window is an
// ordinary resizable window. Headless runs use a window that is never shown,
// with the same framebuffer.
//
//  - the window class, the window procedure and the event queue
//  - GL entry points past 1.1 (wglGetProcAddress) and the frame target
//  - open, swap, pump, close
#include "platform/win32.h"

#include "platform/display_backend.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cstdio>
#include <deque>

namespace {
using SwapIntervalProc = BOOL(WINAPI*)(int);

struct Win32Display {
    HINSTANCE instance = nullptr;
    ATOM windowClass = 0;
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
    bool hidden = false;
    std::deque<DisplayEvent> events; // what the window procedure saw, in order
    GLuint framebuffer = 0, colourBuffer = 0, depthBuffer = 0;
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
    SwapIntervalProc swapInterval = nullptr;
    char error[256] = {};
};
Win32Display win;

// ---- the window class, the window procedure and the event queue ------------------

// Escape (as a character) and the system's close request end the show through
// its own teardown, which the pump runs; nothing is destroyed here, so the
// system never closes the window by itself.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        win.events.push_back(DisplayEvent::CloseRequest);
        return 0;
    case WM_CHAR:
        if (wParam == 27)
            win.events.push_back(DisplayEvent::Escape);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(nullptr); // hidden over the show, whatever the class says
            return TRUE;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool registerClass() {
    if (win.windowClass)
        return true;
    win.instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = win.instance;
    windowClass.lpszClassName = "zyn";
    win.windowClass = RegisterClassA(&windowClass);
    return win.windowClass != 0;
}

// The rectangle of monitor `index` in the system's order of monitors; the
// primary monitor when there is no such one.
struct MonitorSearch {
    int wanted;
    int seen;
    RECT rect;
    bool found;
};
BOOL CALLBACK visitMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MonitorSearch& search = *reinterpret_cast<MonitorSearch*>(data);
    if (search.seen++ != search.wanted)
        return TRUE;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        search.rect = info.rcMonitor;
        search.found = true;
    }
    return FALSE;
}

RECT monitorRect(int index) {
    MonitorSearch search{index, 0, {}, false};
    EnumDisplayMonitors(nullptr, nullptr, visitMonitor, reinterpret_cast<LPARAM>(&search));
    if (search.found)
        return search.rect;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// ---- GL entry points past 1.1 and the frame target --------------------------------

const char* missingCall = nullptr;

template <typename F> bool loadGl(F& f, const char* name) {
    PROC p = wglGetProcAddress(name);
    // Some drivers answer 1, 2, 3 or -1 for "none".
    intptr_t value = reinterpret_cast<intptr_t>(p);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        f = nullptr;
        if (!missingCall)
            missingCall = name;
        return false;
    }
    f = reinterpret_cast<F>(reinterpret_cast<void*>(p));
    return true;
}

bool loadFramebufferCalls() {
    missingCall = nullptr;
    return loadGl(win.genFramebuffers, "glGenFramebuffers") && loadGl(win.bindFramebuffer, "glBindFramebuffer") &&
           loadGl(win.deleteFramebuffers, "glDeleteFramebuffers") &&
           loadGl(win.genRenderbuffers, "glGenRenderbuffers") && loadGl(win.bindRenderbuffer, "glBindRenderbuffer") &&
           loadGl(win.deleteRenderbuffers, "glDeleteRenderbuffers") &&
           loadGl(win.renderbufferStorage, "glRenderbufferStorage") &&
           loadGl(win.framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           loadGl(win.checkFramebufferStatus, "glCheckFramebufferStatus") &&
           loadGl(win.blitFramebuffer, "glBlitFramebuffer");
}

bool makeFrameTarget() {
    win.genFramebuffers(1, &win.framebuffer);
    win.bindFramebuffer(GL_FRAMEBUFFER, win.framebuffer);
    win.genRenderbuffers(1, &win.colourBuffer);
    win.bindRenderbuffer(GL_RENDERBUFFER, win.colourBuffer);
    win.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, displayWidth, displayHeight);
    win.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, win.colourBuffer);
    win.genRenderbuffers(1, &win.depthBuffer);
    win.bindRenderbuffer(GL_RENDERBUFFER, win.depthBuffer);
    win.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, displayWidth, displayHeight);
    win.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, win.depthBuffer);
    win.bindRenderbuffer(GL_RENDERBUFFER, 0);
    // A fresh context's viewport and scissor box are the window's size; the
    // show expects the frame's.
    glViewport(0, 0, displayWidth, displayHeight);
    glScissor(0, 0, displayWidth, displayHeight);
    return win.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool failWith(const char** error, const char* what) {
    std::snprintf(win.error, sizeof win.error, "%s (Windows error %lu)", what, GetLastError());
    *error = win.error;
    return false;
}

// ---- open, swap, pump, close ----------------------------------------------------------

bool openWindow(const DisplaySettings& settings, bool hidden, const char** error) {
    win.hidden = hidden;
    win.events.clear();
    if (!registerClass())
        return failWith(error, "cannot open the display: the window class does not register");
    DWORD style = WS_POPUP;
    int x = 0, y = 0, width = displayWidth, height = displayHeight;
    if (!hidden && settings.fullscreen) {
        RECT r = monitorRect(settings.displayIndex);
        x = r.left, y = r.top, width = r.right - r.left, height = r.bottom - r.top;
    } else if (!hidden) {
        style = WS_OVERLAPPEDWINDOW;
        RECT r{0, 0, displayWidth, displayHeight};
        AdjustWindowRect(&r, style, FALSE);
        x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = r.right - r.left, height = r.bottom - r.top;
    }
    if (!hidden)
        style |= WS_VISIBLE;
    win.window = CreateWindowExA(0, "zyn", "zyn", style, x, y, width, height, nullptr, nullptr, win.instance, nullptr);
    if (!win.window)
        return failWith(error, "cannot open the display: the window cannot be created");
    if (!hidden) {
        ShowWindow(win.window, SW_SHOW);
        UpdateWindow(win.window);
        SetForegroundWindow(win.window);
        SetFocus(win.window);
        ShowCursor(FALSE);
    }
    win.deviceContext = GetDC(win.window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format; // 40
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    int index = ChoosePixelFormat(win.deviceContext, &format);
    if (index == 0 || !SetPixelFormat(win.deviceContext, index, &format))
        return failWith(error, "cannot open the display: no RGBA pixel format with a 24-bit depth buffer");
    win.context = wglCreateContext(win.deviceContext);
    if (!win.context || !wglMakeCurrent(win.deviceContext, win.context))
        return failWith(error, "cannot create the OpenGL context");
    if (!loadFramebufferCalls()) {
        std::snprintf(win.error, sizeof win.error,
                      "cannot create the 800 x 600 frame target: this OpenGL has no %s (framebuffer objects)",
                      missingCall ? missingCall : "framebuffer calls");
        *error = win.error;
        return false;
    }
    if (!makeFrameTarget()) {
        *error = "cannot create the 800 x 600 frame target (the framebuffer is incomplete)";
        return false;
    }
    win.swapInterval =
        reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
    return true;
}

bool windowOpen(const DisplaySettings& settings, const char** error) { return openWindow(settings, false, error); }
bool hiddenOpen(const DisplaySettings& settings, const char** error) { return openWindow(settings, true, error); }

// Presents the frame target. The show relies on its own clear colour, colour
// mask and scissor state, so the bars are cleared with those saved and put back.
void windowSwap() {
    RECT client{};
    GetClientRect(win.window, &client);
    int width = client.right - client.left, height = client.bottom - client.top;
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

    win.bindFramebuffer(GL_READ_FRAMEBUFFER, win.framebuffer);
    win.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (w > 0 && h > 0)
        win.blitFramebuffer(0, 0, displayWidth, displayHeight, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                            w == displayWidth && h == displayHeight ? GL_NEAREST : GL_LINEAR);
    SwapBuffers(win.deviceContext);
    win.bindFramebuffer(GL_FRAMEBUFFER, win.framebuffer);

    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

// Nothing is shown; each frame is finished, so a headless frame costs what
// it draws.
void hiddenSwap() { glFinish(); }

void setInterval(int interval) {
    if (win.swapInterval)
        win.swapInterval(interval);
}

// Handles every waiting message, never waits. WM_QUIT is not dispatched: it
// is the Quit of a quit message from elsewhere (or the one that follows our
// own DestroyWindow, which is then harmless).
DisplayEvent pump() {
    MSG message;
    while (win.events.empty() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            win.events.push_back(DisplayEvent::Quit);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (win.events.empty())
        return DisplayEvent::None;
    DisplayEvent e = win.events.front();
    win.events.pop_front();
    return e;
}

// Test hook: the same events the window procedure would queue.
void push(DisplayEvent e) {
    if (e != DisplayEvent::None)
        win.events.push_back(e);
}

void close() {
    if (win.context) {
        win.bindFramebuffer(GL_FRAMEBUFFER, 0);
        win.deleteFramebuffers(1, &win.framebuffer);
        win.deleteRenderbuffers(1, &win.colourBuffer);
        win.deleteRenderbuffers(1, &win.depthBuffer);
        wglMakeCurrent(win.deviceContext, nullptr);
        wglDeleteContext(win.context);
        win.context = nullptr;
    }
    if (win.deviceContext) {
        ReleaseDC(win.window, win.deviceContext);
        win.deviceContext = nullptr;
    }
    if (win.window) {
        DestroyWindow(win.window); // WM_DESTROY posts the WM_QUIT the next pump sees
        win.window = nullptr;
    }
}
} // namespace

const DisplayBackendOps windowDisplayOps = {windowOpen, windowSwap, setInterval, pump, push, close};
const DisplayBackendOps headlessDisplayOps = {hiddenOpen, hiddenSwap, setInterval, pump, push, close};
