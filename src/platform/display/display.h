// The display seam: an 800 x 600 (or --size) RGBA surface with a 24-bit depth buffer and a
// current OpenGL context, a buffer swap, a non-blocking event pump and the
// teardown. Each build has a window and a headless backend. Linux: an SDL2
// window (display_sdl.cpp) whose frame is an off-screen target (FrameSize)
// presented scaled with its aspect kept, and an EGL pbuffer (display_egl.cpp)
// for headless runs and tests. Windows: the system's own window with a WGL
// context, and headless runs drawing into the same off-screen target in a
// hidden window (display_win32.cpp). The browser: a WebGL 2 context on the
// page's canvas, shown or not (display_web.cpp).
//
// Nothing outside src/platform/ includes SDL or EGL; the show draws with plain
// OpenGL 1.1 into whatever surface is current, or, on an OpenGL ES 3 context
// (DisplayApi::Es3), through src/fixedgl's layer, which finds the ES calls
// with glProcAddress.
//
// src/platform is the bottom floor: it includes nothing of the show.
#pragma once
#include "platform/run_end/run_end.h" // the quit signals, which the pump delivers

// The show's own frame: the picture it was made for, and the size of every
// frame unless --size asks for another.
constexpr int displayWidth = 800;
constexpr int displayHeight = 600;

// The frame's size and the picture in it: the output of width x height (the
// target, the read-back, a PNG, the encoder's frames) and the largest 4:3
// rectangle inside it, centred, with black bars around it; scale is the
// picture's height / 600, by which the full pass's viewport, letterbox rows,
// line width and point size grow. The 512 x 512 low-resolution pass and its
// capture stay 512 at every scale. The default is 800 x 600 at scale 1.
struct FrameSize {
    int width = displayWidth, height = displayHeight;
    int pictureX = 0, pictureY = 0; // the picture's lower-left corner in the frame
    int pictureWidth = displayWidth, pictureHeight = displayHeight;
    float scale = 1.0f;
};
// The frame of width x height and its picture.
FrameSize frameSizeFor(int width, int height);
// The frame of the open (or last opened) display.
FrameSize frameSize();
// The smallest and largest frame --size takes. Below 800 x 600 the 512 x 512
// pass no longer fits beside a picture and lines thin below a pixel; above
// 8192 a side many drivers make no renderbuffer or viewport (the open checks
// the context's own limits as well).
constexpr int frameSizeMin[2] = {displayWidth, displayHeight};
constexpr int frameSideMax = 8192;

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
    // The frame's size: 0 x 0 is the show's 800 x 600; -1 x -1 the window's
    // drawable (--size native; on the page, its canvas's, followed when it
    // changes size).
    int frameWidth = 0, frameHeight = 0;
};

// What the pump saw. Escape and a close request take the teardown path of
// the show; a quit from elsewhere (SIGINT, SIGTERM, SDL_QUIT) only asks to end.
enum class DisplayEvent { None, Escape, CloseRequest, Quit };

// Opens the surface and makes its context current. On failure returns false
// and displayError() says what failed in one line.
bool openDisplaySurface(const DisplaySettings& settings);
const char* displayError();
// For the floors above: a failure of theirs in opening the display (the
// message must outlive the call).
void setDisplayError(const char* message);
bool displayIsOpen();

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

// Presents the frame. Harmless when no display is open.
void swapDisplaySurface(PresentKind kind = PresentKind::ShowFrame);
// Counts the presents made since the program started, and every opening of
// a display as one more, so that a caller who noted the count after its own
// present can tell that nothing else was presented since and the surface is
// still the one it drew on. The off-screen target keeps its pixels from one
// present to the next on every backend.
unsigned long displayPresentCount();
// 0 = not tied to the refresh, 1 = vsync. Ignored where unsupported.
void setDisplaySwapInterval(int interval);
// False while no one can see a frame: the page hidden behind another tab
// (the browser shows it nothing and gives it no animation frames). The frame
// loop then draws nothing and keeps the clock, the sound and the end going.
// True on every other display, and when none is open.
bool displayShowsFrames();

// The next waiting event, never waits. SIGINT and SIGTERM arrive here as Quit
// on every backend.
DisplayEvent pollDisplayEvent();

// Destroys the context and the surface. Afterwards GL calls do nothing and the
// display stays closed. Calling it again does nothing.
void closeDisplaySurface();

// The GL_RENDERER string of the open context, or "" when none.
const char* rendererName();
// The API of the open (or last opened) context.
DisplayApi displayApi();

// How the frame reaches the screen: through the off-screen 800 x 600 target,
// whose framebuffer calls the context offers by their core names (OpenGL 3.0,
// ES 3.0, GL_ARB_framebuffer_object) or by the EXT ones
// (GL_EXT_framebuffer_object with GL_EXT_framebuffer_blit), or, on an OpenGL
// with neither, drawn straight into the window's back buffer (or the
// pbuffer) at the frame's place there.
enum class FramePath { Target, TargetExt, BackBuffer };
// The path of the open (or last opened) display.
FramePath displayFramePath();

// Where the frame's lower-left corner lies in the buffer the show draws
// into: (0, 0) in the target; centred in the window (never below 0) in the
// back buffer. The show's viewports, scissor boxes, captures and reads are
// in the frame's own coordinates; its GL router (fixedgl/gl.h) adds this.
struct FrameOrigin {
    int x = 0, y = 0;
};
FrameOrigin frameOrigin();
// The context's own entry point of that name (null when it has none, or no
// display is open): how the fixed-function layer finds the ES 3 calls.
void* glProcAddress(const char* name);

// Windows holds the thread in a loop of its own while the user moves or
// sizes the window or has its menu open (inside the pump's dispatch). The
// window backend runs this hook from a timer in that loop, so that the
// frames go on with the sound; the hook's pump sees no new event there (they
// wait for the loop's end). Null: none (the picture stands still). Counts
// the frames so run.
using HeldLoopFrame = void (*)();
void onHeldLoopFrame(HeldLoopFrame frame);
unsigned long heldLoopFrameCount();

// The window system went away during the run (the X server's connection
// broke). The handler gets the reason in a few words and must not return:
// it ends the process (the window system's library would end it otherwise,
// with a line of its own). Without a handler the process ends with status 1
// and that reason as its one line.
using DisplayLostHandler = void (*)(const char* reason);
void onDisplayLost(DisplayLostHandler handler);

// What a present changes of the show's GL state and puts back: the clear
// colour, the colour mask, the scissor test and its box (in the buffer's
// coordinates). A floor above that keeps this state itself (the
// fixed-function layer) hands in its reader; without one the present reads
// it from the context, which in a browser waits for the GPU process to
// finish the frame (WebGL's getParameter is a round trip). False: read the
// context.
struct PresentSavedState {
    float clear[4];
    bool mask[4];
    bool scissor;
    int box[4];
};
using PresentStateReader = bool (*)(PresentSavedState& state);
void onPresentStateRead(PresentStateReader reader);
PresentStateReader presentStateReader();

