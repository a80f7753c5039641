// The display seam: an 800 x 600 RGBA surface with a 24-bit depth buffer and a
// current OpenGL context, a buffer swap, a non-blocking event pump and the
// teardown. Two backends: an SDL2 window (display_sdl.cpp) whose frame is an
// off-screen 800 x 600 target presented scaled with its aspect kept, and an
// EGL pbuffer (display_egl.cpp) for headless runs and tests. On Windows the
// window is the system's own with a WGL context, and headless runs draw into
// the same off-screen target in a hidden window (display_win32.cpp).
//
// Nothing outside src/platform/ includes SDL or EGL; the show draws with plain
// OpenGL 1.1 into whatever surface is current, or, on an OpenGL ES 3 context
// (DisplayApi::Es3), through src/fixedgl's layer, which finds the ES calls
// with platformGlProc.
//
// src/platform is the bottom floor: it includes nothing of the show.
#pragma once
#include "platform/run_end/run_end.h" // the quit signals, which the pump delivers

constexpr int displayWidth = 800;
constexpr int displayHeight = 600;

enum class DisplayBackend { Window, Headless };

// The API of the context: desktop OpenGL 1.1 (compatibility), which the show
// draws with directly, or OpenGL ES 3.0, which it reaches through its own
// fixed-function layer (src/fixedgl). Windows offers only the first.
enum class DisplayApi { Gl11, Es3 };

struct DisplaySettings {
    DisplayBackend backend = DisplayBackend::Window;
    bool fullscreen = true; // desktop fullscreen; false gives an 800 x 600 resizable window
    int displayIndex = 0;   // the monitor for fullscreen (SDL's index; Windows' order)
    DisplayApi api = DisplayApi::Gl11;
};

// What the pump saw. Escape and a close request take the teardown path of
// the show; a quit from elsewhere (SIGINT, SIGTERM, SDL_QUIT) only asks to end.
enum class DisplayEvent { None, Escape, CloseRequest, Quit };

// Opens the surface and makes its context current. On failure returns false
// and platformDisplayError() says what failed in one line.
bool openPlatformDisplay(const DisplaySettings& settings);
const char* platformDisplayError();
// For the floors above: a failure of theirs in opening the display (the
// message must outlive the call).
void setPlatformDisplayError(const char* message);
bool platformDisplayIsOpen();

// What a present is for. A show frame is paced: the headless backends wait
// for the frame before it (or for this one), so that a headless frame costs
// what it draws. A start-up frame (the splash, the progress screen) is timed
// by no one: the headless backends, which show nothing, only count it and
// leave its drawing to the renderer's next flush (a show frame's present, a
// read of the pixels), so that start-up does not wait on the renderer's
// threads at every progress step; on a busy machine each such wait is a
// round of fifteen threads waiting for processors. The windows present both
// alike.
enum class PresentKind { ShowFrame, StartupFrame };

// Presents the 800 x 600 frame. Harmless when no display is open.
void swapPlatformDisplay(PresentKind kind = PresentKind::ShowFrame);
// Counts the presents made since the program started, and every opening of
// a display as one more, so that a caller who noted the count after its own
// present can tell that nothing else was presented since and the surface is
// still the one it drew on. The off-screen target keeps its pixels from one
// present to the next on every backend.
unsigned long platformPresentCount();
// 0 = not tied to the refresh, 1 = vsync. Ignored where unsupported.
void setPlatformSwapInterval(int interval);

// The next waiting event, never waits. SIGINT and SIGTERM arrive here as Quit
// on every backend.
DisplayEvent pollPlatformEvent();

// Destroys the context and the surface. Afterwards GL calls do nothing and the
// display stays closed. Calling it again does nothing.
void closePlatformDisplay();

// The GL_RENDERER string of the open context, or "" when none.
const char* platformRendererName();
// The API of the open (or last opened) context.
DisplayApi platformDisplayApi();
// The context's own entry point of that name (null when it has none, or no
// display is open): how the fixed-function layer finds the ES 3 calls.
void* platformGlProc(const char* name);

// The window system went away during the run (the X server's connection
// broke). The handler gets the reason in a few words and must not return:
// it ends the process (the window system's library would end it otherwise,
// with a line of its own). Without a handler the process ends with status 1
// and that reason as its one line.
using DisplayLostHandler = void (*)(const char* reason);
void onDisplayLost(DisplayLostHandler handler);

