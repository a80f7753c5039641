// The display in the browser: a WebGL 2 context (OpenGL ES 3.0, so the show
// draws through its fixed-function layer) on the page's canvas, drawing into
// a frame target as every display does (frame_target.h). The canvas covers
// the page, and its drawing buffer is its size in device pixels (CSS pixels
// times devicePixelRatio), read every frame. With --size native (the page's
// default) the frame is that drawing buffer itself, so that a screen of
// ratio 2 gets lines and stars drawn at its own pixels; when the canvas
// changes size (the window resized, fullscreen, a move to another screen)
// the frame is made anew at the new size after a show frame's present (the
// show's frames are drawn whole; start-up's progress screen builds on the
// last one, so it keeps its frame). A canvas whose picture would be smaller
// than 800 x 600 gets the 800 x 600 frame, scaled down. Any other frame
// (the default 800 x 600, --size WxH) is scaled into the canvas with its
// aspect kept and black bars.
//
// A present then hands the browser its turn until its next animation frame
// (the browser shows a WebGL frame only then; a hidden page's turns come
// from its sound instead). A start-up frame is presented the same way, so
// the progress screen moves. While the page is hidden nothing is presented,
// and the frame loop draws nothing (displayShowsFrames).
//
// Keys and clicks come from the page: Escape ends the show as on the desktop;
// F or a click asks for fullscreen (the browser grants it only inside the
// user's own event, so the page's handler asks, not the pump); leaving the
// page is a close request.
//
// The off-screen display of a shot or a recording is the same context with
// nothing presented; its frames give the browser a turn now and then, so that
// the page stays alive through a long replay.
#include "platform/display/display_backend.h"
#include "platform/display/frame_target.h"
#include "platform/thread/web_threads.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <deque>

// clang-format off
EM_JS(void, webDisplayListen, (), {
    const page = Module.zynPage = Module.zynPage || {};
    page.events = [];
    const canvas = Module.canvas;
    // The whole page goes fullscreen, not the canvas alone: the page's line
    // (the prompt, an error, the end) must stay in sight above the picture.
    const whole = document.documentElement;
    page.onKey = (e) => {
        if (e.key === "Escape") { page.events.push(1); e.preventDefault(); }
        else if (e.key === "f" || e.key === "F") { if (whole.requestFullscreen) whole.requestFullscreen().catch(() => {}); }
    };
    page.onClick = () => { if (!document.fullscreenElement && whole.requestFullscreen) whole.requestFullscreen().catch(() => {}); };
    page.onHide = () => { page.events.push(2); };
    addEventListener("keydown", page.onKey);
    canvas.addEventListener("click", page.onClick);
    addEventListener("pagehide", page.onHide);
});
EM_JS(void, webDisplayStopListening, (), {
    const page = Module.zynPage;
    if (!page || !page.onKey) return;
    removeEventListener("keydown", page.onKey);
    Module.canvas.removeEventListener("click", page.onClick);
    removeEventListener("pagehide", page.onHide);
    page.onKey = null;
});
// 0 none, 1 Escape, 2 close request.
EM_JS(int, webDisplayNextEvent, (), {
    const page = Module.zynPage;
    return page && page.events && page.events.length ? page.events.shift() : 0;
});
// The canvas's drawing buffer follows its size on the page in device pixels.
EM_JS(void, webDisplayFitCanvas, (), {
    const canvas = Module.canvas;
    const ratio = globalThis.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio)), h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
});
EM_JS(int, webDisplayHidden, (), { return document.hidden ? 1 : 0; });
EM_JS(int, webDisplayCanvasWidth, (), { return Module.canvas.width; });
EM_JS(int, webDisplayCanvasHeight, (), { return Module.canvas.height; });
// The browser's next animation frame, or on a hidden page (which gets none)
// the sound worklet's next report (audio_web.cpp: every 93 ms, so the block
// mixer keeps the sound fed) or a timer, whichever comes first; the page
// shown again ends the wait at once.
EM_ASYNC_JS(void, webDisplayNextAnimationFrame, (), {
    if (!Module.zynWakeListening) {
        Module.zynWakeListening = true;
        document.addEventListener("visibilitychange", () => { if (Module.zynWake) Module.zynWake(); });
    }
    await new Promise((resolve) => {
        let timer = 0;
        const go = () => { if (Module.zynWake !== go) return; Module.zynWake = null; clearTimeout(timer); resolve(); };
        Module.zynWake = go;
        requestAnimationFrame(go);
        if (document.hidden) timer = setTimeout(go, 100);
    });
});
// clang-format on

namespace {
struct WebDisplay {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    FrameTarget target;
    bool window = false;
    bool follows = false;           // --size native: the frame is the canvas's drawing buffer
    int sideLimit = frameSideMax;   // the context's largest renderbuffer and viewport side
    double lastTurnMs = 0;
    std::deque<DisplayEvent> pushed;
};
WebDisplay web;

void* webProc(const char* name) { return emscripten_webgl_get_proc_address(name); }

// The frame a canvas of width x height device pixels gets: its own size, at
// most the context's largest side, or the show's 800 x 600 where its picture
// would be smaller than that (lines thinner than a pixel, no room for the
// 512 x 512 pass).
void followedFrame(int width, int height, int& frameWidth, int& frameHeight) {
    frameWidth = std::min(width, web.sideLimit);
    frameHeight = std::min(height, web.sideLimit);
    if (frameSizeFor(frameWidth, frameHeight).pictureHeight < displayHeight) {
        frameWidth = displayWidth;
        frameHeight = displayHeight;
    }
}

// After a show frame's present: the frame made anew where the canvas has
// another size now. The show sets the picture's viewport and widths again
// when it sees frameSize change (core/window.cpp).
void followCanvas() {
    int w = 0, h = 0;
    followedFrame(webDisplayCanvasWidth(), webDisplayCanvasHeight(), w, h);
    const FrameSize now = frameSize();
    if (w == now.width && h == now.height)
        return;
    const char* error = "";
    if (!remakeFrameTarget(web.target, webProc, webDisplayCanvasWidth(), webDisplayCanvasHeight(), w, h, &error) &&
        !remakeFrameTarget(web.target, webProc, webDisplayCanvasWidth(), webDisplayCanvasHeight(), displayWidth,
                           displayHeight, &error))
        displayLost(error);
}

bool webShown() { return !webDisplayHidden(); }

bool webOpen(const DisplaySettings& settings, bool window, const char** error) {
    if (settings.api != DisplayApi::Es3) {
        *error = "the browser draws with OpenGL ES 3 (WebGL 2) only: --gl es";
        return false;
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = false; // the frame target has its own
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    attributes.preserveDrawingBuffer = false;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    web.context = emscripten_webgl_create_context("#canvas", &attributes);
    if (web.context <= 0) {
        *error = "cannot open the display: this browser gives the page no WebGL 2";
        return false;
    }
    emscripten_webgl_make_context_current(web.context);
    web.window = window;
    web.follows = window && settings.frameWidth < 0;
    GLint renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    web.sideLimit = frameSideMax;
    for (GLint limit : {renderbuffer, viewport[0], viewport[1]})
        if (limit > 0)
            web.sideLimit = std::min(web.sideLimit, static_cast<int>(limit));
    if (window) {
        webDisplayFitCanvas();
        webDisplayListen();
        setDisplayShownQuery(webShown);
    }
    web.lastTurnMs = emscripten_get_now();
    int frameWidth = settings.frameWidth, frameHeight = settings.frameHeight;
    if (web.follows)
        followedFrame(webDisplayCanvasWidth(), webDisplayCanvasHeight(), frameWidth, frameHeight);
    return openFrameTarget(web.target, webProc, webDisplayCanvasWidth(), webDisplayCanvasHeight(), frameWidth,
                           frameHeight, error);
}

bool webOpenWindow(const DisplaySettings& settings, const char** error) { return webOpen(settings, true, error); }
bool webOpenHeadless(const DisplaySettings& settings, const char** error) {
    return webOpen(settings, false, error);
}

// A start-up frame gets the browser's turn (and so the page's picture) at
// most every 50 ms: start-up presents 302 frames, and at one animation frame
// each they would cost it 5 s of waiting; 20 pictures a second show the bar
// move as smoothly.
constexpr double startupTurnMs = 50;

void webSwap(PresentKind kind) {
    if (!web.window) {
        // Nothing to show; a turn for the browser every few hundred ms.
        if (emscripten_get_now() - web.lastTurnMs > 250) {
            yieldToBrowser(0);
            web.lastTurnMs = emscripten_get_now();
        }
        return;
    }
    if (kind == PresentKind::StartupFrame && emscripten_get_now() - web.lastTurnMs < startupTurnMs)
        return;
    // A hidden page shows nothing: nothing to present.
    if (!webDisplayHidden()) {
        webDisplayFitCanvas();
        presentFrameTarget(web.target, webDisplayCanvasWidth(), webDisplayCanvasHeight());
    }
    // Every frame waits for the browser's next animation frame, also with
    // swap interval 0 (benchmark mode): a page shows WebGL frames only then,
    // and a turn of the event loop instead (setTimeout's, at least 4 ms)
    // drew fewer frames in six of the nine windows (bench/web.sh).
    webDisplayNextAnimationFrame();
    web.lastTurnMs = emscripten_get_now();
    runWebThreads();
    emscripten_webgl_make_context_current(web.context);
    if (web.follows && kind == PresentKind::ShowFrame)
        followCanvas();
    bindFrameTargetAgain(web.target);
}


void webInterval(int) {} // the browser's animation frames pace every frame

DisplayEvent webPoll() {
    if (!web.pushed.empty()) {
        DisplayEvent e = web.pushed.front();
        web.pushed.pop_front();
        return e;
    }
    if (!web.window)
        return DisplayEvent::None;
    switch (webDisplayNextEvent()) {
    case 1: return DisplayEvent::Escape;
    case 2: return DisplayEvent::CloseRequest;
    default: return DisplayEvent::None;
    }
}

void webPush(DisplayEvent e) { web.pushed.push_back(e); }

void webClose() {
    closeFrameTarget(web.target);
    if (web.window)
        webDisplayStopListening();
    if (web.context > 0)
        emscripten_webgl_destroy_context(web.context);
    web.context = 0;
}
} // namespace

const DisplayBackendOps windowDisplayOps = {
    .open = webOpenWindow,
    .swap = webSwap,
    .setSwapInterval = webInterval,
    .poll = webPoll,
    .push = webPush,
    .close = webClose,
    .proc = webProc,
};
const DisplayBackendOps headlessDisplayOps = {
    .open = webOpenHeadless,
    .swap = webSwap,
    .setSwapInterval = webInterval,
    .poll = webPoll,
    .push = webPush,
    .close = webClose,
    .proc = webProc,
};
