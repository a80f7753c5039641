// Windows display: the window class "zyn", a WGL context with the designed
// pixel format, the PeekMessage pump and the window procedure. The show draws
// into an off-screen 800 x 600 framebuffer with a 24-bit depth buffer, as on
// Linux; the swap presents it scaled into the window's client area, centred,
// 4:3 kept, with black bars. Fullscreen is a borderless window the size of the
// monitor (no display mode is switched, so none is restored); --window is an
// ordinary resizable window whose client area is the frame's size (800 x 600,
// or --size's; --size native takes the client area as the frame). Headless runs use a window that is never shown,
// with the same framebuffer. Fills both tables, the window and the hidden
// one. Lacks: OpenGL ES contexts (--gl es).
//
//  - the window class, the window procedure and the event queue
//  - GL entry points past 1.1 (wglGetProcAddress)
//  - open, swap, pump, close
#include "platform/win32.h"

#include "platform/display/display_backend.h"
#include "platform/display/frame_target.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

namespace {
using SwapIntervalProc = BOOL(WINAPI*)(int);

struct Win32Display {
    HINSTANCE instance = nullptr;
    ATOM windowClass = 0;
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
    bool hidden = false;
    POINT frameSized{}; // the --window's outer size for a client area of the frame's size (0 otherwise)
    int heldLoops = 0;  // the system's move/size or menu loops the thread is in
    std::deque<DisplayEvent> events; // what the window procedure saw, in order
    FrameTarget target;
    SwapIntervalProc swapInterval = nullptr;
    char error[256] = {};
};
Win32Display win;
constexpr UINT_PTR heldLoopTimer = 1;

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
    case WM_SYSCOMMAND:
        // Nothing of the system's may stop or cover the show: Alt or F10
        // would enter the window menu's loop (and stop the frame loop inside
        // DispatchMessage while the sound plays on), and 165 s without input
        // would start the screen saver or power the monitor off.
        switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
            return 0;
        default:
            break;
        }
        break;
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        // Moving or sizing the window (or its menu, opened with the mouse)
        // holds the thread in the system's own loop inside DispatchMessage;
        // a timer there runs the frames, so the picture goes on with the
        // sound, and the size follows live. The pump takes no message while
        // the loop runs (the loop takes them), so nothing nests.
        if (win.heldLoops++ == 0)
            SetTimer(window, heldLoopTimer, USER_TIMER_MINIMUM, nullptr);
        return 0;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        if (win.heldLoops > 0 && --win.heldLoops == 0)
            KillTimer(window, heldLoopTimer);
        return 0;
    case WM_TIMER:
        if (wParam == heldLoopTimer) {
            if (win.heldLoops > 0)
                runHeldLoopFrame();
            return 0;
        }
        break;
    case WM_GETMINMAXINFO:
        if (win.frameSized.x > 0) {
            MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
            // The system would clip a window to the screen's size as it is
            // made (and as it is sized): a --size larger than the screen
            // opens at that size all the same, as it does on Linux.
            limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, win.frameSized.x);
            limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, win.frameSized.y);
            // Drawn straight into the window (an OpenGL without framebuffer
            // objects), the frame is not scaled: the --window keeps at least
            // its size.
            if (win.target.path == FramePath::BackBuffer)
                limits->ptMinTrackSize = win.frameSized;
            return answer;
        }
        break;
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

// The monitors in the system's order, as --display counts them.
BOOL CALLBACK visitMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    std::vector<RECT>& rects = *reinterpret_cast<std::vector<RECT>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info))
        rects.push_back(info.rcMonitor);
    return TRUE;
}

std::vector<RECT> monitorRects() {
    std::vector<RECT> rects;
    EnumDisplayMonitors(nullptr, nullptr, visitMonitor, reinterpret_cast<LPARAM>(&rects));
    if (rects.empty()) // a system that lists none still has its screen
        rects.push_back(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    return rects;
}

// ---- GL entry points past 1.1 ---------------------------------------------------------

// wglGetProcAddress answers 0 for a call the context lacks, and some drivers
// 1, 2, 3 or -1.
void* wglProc(const char* name) {
    PROC p = wglGetProcAddress(name);
    intptr_t value = reinterpret_cast<intptr_t>(p);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
        return nullptr;
    return reinterpret_cast<void*>(p);
}

bool failWith(const char** error, const char* what) {
    std::snprintf(win.error, sizeof win.error, "%s (Windows error %lu)", what, GetLastError());
    *error = win.error;
    return false;
}

// ---- open, swap, pump, close ----------------------------------------------------------

bool openWindow(const DisplaySettings& settings, bool hidden, const char** error) {
    if (settings.api != DisplayApi::Gl11)
        return failWith(error, "cannot open the display: OpenGL ES is not offered on Windows (drop --gl es)");
    win.hidden = hidden;
    win.frameSized = POINT{};
    win.heldLoops = 0;
    win.events.clear();
    if (!registerClass())
        return failWith(error, "cannot open the display: the window class does not register");
    DWORD style = WS_POPUP;
    int x = 0, y = 0, width = displayWidth, height = displayHeight;
    if (!hidden && settings.fullscreen) {
        const std::vector<RECT> monitors = monitorRects();
        const int wanted = settings.displayIndex;
        if (wanted < 0 || wanted >= static_cast<int>(monitors.size())) {
            *error = noSuchMonitor(wanted, static_cast<int>(monitors.size()));
            return false;
        }
        const RECT r = monitors[wanted];
        x = r.left, y = r.top, width = r.right - r.left, height = r.bottom - r.top;
    } else if (!hidden) {
        style = WS_OVERLAPPEDWINDOW;
        // The client area is the frame: 800 x 600, or --size's (native: the
        // show's own size, which the frame then takes).
        const bool sized = settings.frameWidth > 0 && settings.frameHeight > 0;
        RECT r{0, 0, sized ? settings.frameWidth : displayWidth, sized ? settings.frameHeight : displayHeight};
        AdjustWindowRect(&r, style, FALSE);
        x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = r.right - r.left, height = r.bottom - r.top;
        win.frameSized = POINT{width, height};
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
        // No sleep and no display power-off while the show runs, whatever the
        // power plan says; close() hands the decision back.
        SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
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
    RECT client{};
    GetClientRect(win.window, &client);
    if (!openFrameTarget(win.target, wglProc, client.right - client.left, client.bottom - client.top, settings.frameWidth,
                         settings.frameHeight, error))
        return false;
    win.swapInterval = reinterpret_cast<SwapIntervalProc>(wglProc("wglSwapIntervalEXT"));
    return true;
}

bool windowOpen(const DisplaySettings& settings, const char** error) { return openWindow(settings, false, error); }
bool hiddenOpen(const DisplaySettings& settings, const char** error) { return openWindow(settings, true, error); }

void windowSwap(PresentKind) {
    RECT client{};
    GetClientRect(win.window, &client);
    presentFrameTarget(win.target, client.right - client.left, client.bottom - client.top);
    SwapBuffers(win.deviceContext);
    bindFrameTargetAgain(win.target);
}

// Nothing is shown; each show frame is finished, so a headless frame costs
// what it draws. A start-up frame waits for the next.
void hiddenSwap(PresentKind kind) {
    if (kind == PresentKind::ShowFrame)
        glFinish();
}

void setInterval(int interval) {
    if (win.swapInterval)
        win.swapInterval(interval);
}

// Handles every waiting message, never waits. WM_QUIT is not dispatched: it
// is the Quit of a quit message from elsewhere (or the one that follows our
// own DestroyWindow, which is then harmless).
DisplayEvent pump() {
    MSG message;
    while (win.events.empty() && win.heldLoops == 0 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            win.events.push_back(DisplayEvent::Quit);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (win.events.empty() || win.heldLoops > 0) // what came in the system's loop waits for its end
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
        closeFrameTarget(win.target);
        wglMakeCurrent(win.deviceContext, nullptr);
        wglDeleteContext(win.context);
        win.context = nullptr;
    }
    if (win.deviceContext) {
        ReleaseDC(win.window, win.deviceContext);
        win.deviceContext = nullptr;
    }
    if (win.window) {
        if (!win.hidden)
            SetThreadExecutionState(ES_CONTINUOUS);
        DestroyWindow(win.window); // WM_DESTROY posts the WM_QUIT the next pump sees
        win.window = nullptr;
    }
}
} // namespace

const DisplayBackendOps windowDisplayOps = {
    .open = windowOpen,
    .swap = windowSwap,
    .setSwapInterval = setInterval,
    .poll = pump,
    .push = push,
    .close = close,
    .proc = wglProc,
};
const DisplayBackendOps headlessDisplayOps = {
    .open = hiddenOpen,
    .swap = hiddenSwap,
    .setSwapInterval = setInterval,
    .poll = pump,
    .push = push,
    .close = close,
    .proc = wglProc,
};
