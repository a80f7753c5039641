#include "platform/display/frame_target.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Where the frame lies in the buffer drawn into, and how it gets there, for
// the display open now (or last).
struct FramePlacement {
    FrameOrigin origin;
    FramePath path = FramePath::Target;
    FrameSize size;
    int drawableWidth = 0, drawableHeight = 0; // the buffer's size at the open
};
FramePlacement placement;

template <typename F> bool load(F& f, GlProcLookup lookup, const char* name, const char* suffix) {
    char full[64];
    std::snprintf(full, sizeof full, "%s%s", name, suffix);
    f = reinterpret_cast<F>(lookup(full));
    return f != nullptr;
}

// A whole word of the extension string.
bool hasExtension(const char* extensions, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* p = extensions; p && (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

// A lookup answers for every name on some systems (Mesa's GLX hands out a
// stub for any gl... name), so the version and the extensions decide, and
// the lookup only has to agree.
FramePath offeredPath(const char* version, const char* extensions) {
    const char* number = std::strncmp(version, "OpenGL ES ", 10) == 0 ? version + 10 : version;
    if (std::atoi(number) >= 3 || hasExtension(extensions, "GL_ARB_framebuffer_object"))
        return FramePath::Target;
    if (hasExtension(extensions, "GL_EXT_framebuffer_object") && hasExtension(extensions, "GL_EXT_framebuffer_blit"))
        return FramePath::TargetExt;
    return FramePath::BackBuffer;
}

bool loadCalls(FrameTarget& t, GlProcLookup lookup, const char* suffix) {
    bool ok = load(t.genFramebuffers, lookup, "glGenFramebuffers", suffix);
    ok = load(t.bindFramebuffer, lookup, "glBindFramebuffer", suffix) && ok;
    ok = load(t.deleteFramebuffers, lookup, "glDeleteFramebuffers", suffix) && ok;
    ok = load(t.genRenderbuffers, lookup, "glGenRenderbuffers", suffix) && ok;
    ok = load(t.bindRenderbuffer, lookup, "glBindRenderbuffer", suffix) && ok;
    ok = load(t.deleteRenderbuffers, lookup, "glDeleteRenderbuffers", suffix) && ok;
    ok = load(t.renderbufferStorage, lookup, "glRenderbufferStorage", suffix) && ok;
    ok = load(t.framebufferRenderbuffer, lookup, "glFramebufferRenderbuffer", suffix) && ok;
    ok = load(t.checkFramebufferStatus, lookup, "glCheckFramebufferStatus", suffix) && ok;
    ok = load(t.blitFramebuffer, lookup, "glBlitFramebuffer", suffix) && ok;
    return ok;
}

// The EXT calls take the core enums' values (GL_FRAMEBUFFER_EXT is
// GL_FRAMEBUFFER, and so on).
bool makeTarget(FrameTarget& t, int width, int height) {
    t.genFramebuffers(1, &t.framebuffer);
    t.bindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    t.genRenderbuffers(1, &t.colourBuffer);
    t.bindRenderbuffer(GL_RENDERBUFFER, t.colourBuffer);
    t.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    t.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colourBuffer);
    t.genRenderbuffers(1, &t.depthBuffer);
    t.bindRenderbuffer(GL_RENDERBUFFER, t.depthBuffer);
    t.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    t.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthBuffer);
    t.bindRenderbuffer(GL_RENDERBUFFER, 0);
    return t.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The frame's place in a buffer of width x height: centred, and where the
// buffer is smaller, at its lower-left corner (so that the capture of the
// frame's lower-left 512 x 512 still lies in the buffer).
FrameOrigin originIn(int width, int height) {
    FrameOrigin o;
    o.x = width > displayWidth ? (width - displayWidth) / 2 : 0;
    o.y = height > displayHeight ? (height - displayHeight) / 2 : 0;
    return o;
}

// Moves the frame to a new place: the show's viewport and scissor box go
// with it, the next frame is drawn there.
void moveFrame(FrameOrigin to) {
    const int dx = to.x - placement.origin.x, dy = to.y - placement.origin.y;
    if (dx == 0 && dy == 0)
        return;
    GLint viewport[4], box[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glViewport(viewport[0] + dx, viewport[1] + dy, viewport[2], viewport[3]);
    glScissor(box[0] + dx, box[1] + dy, box[2], box[3]);
    placement.origin = to;
}

// The show relies on its own clear colour, colour mask and scissor state, so
// the bars are cleared with those saved and put back.
struct SavedClearState {
    GLfloat clear[4];
    GLboolean mask[4];
    GLboolean scissor;
    GLint box[4];
};

SavedClearState saveClearState() {
    SavedClearState s;
    PresentSavedState kept;
    // Not in a back buffer, whose moves set the viewport and scissor box
    // behind the reader's back (moveFrame).
    PresentStateReader read = placement.path == FramePath::BackBuffer ? nullptr : presentStateReader();
    if (read && read(kept)) {
        std::memcpy(s.clear, kept.clear, sizeof s.clear);
        for (int i = 0; i < 4; ++i)
            s.mask[i] = kept.mask[i] ? GL_TRUE : GL_FALSE;
        std::memcpy(s.box, kept.box, sizeof s.box);
        s.scissor = kept.scissor ? GL_TRUE : GL_FALSE;
    } else {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear);
        glGetBooleanv(GL_COLOR_WRITEMASK, s.mask);
        glGetIntegerv(GL_SCISSOR_BOX, s.box);
        s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    return s;
}

void restoreClearState(const SavedClearState& s) {
    glScissor(s.box[0], s.box[1], s.box[2], s.box[3]);
    glClearColor(s.clear[0], s.clear[1], s.clear[2], s.clear[3]);
    glColorMask(s.mask[0], s.mask[1], s.mask[2], s.mask[3]);
    if (s.scissor)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

// The bars around the picture (the frame in a larger back buffer, or the
// picture in a frame of another aspect): whatever the show's clears and wide
// primitives left there becomes black.
void clearBars(int width, int height) {
    const int pw = placement.size.pictureWidth, ph = placement.size.pictureHeight;
    const int x = placement.origin.x, y = placement.origin.y, right = x + pw, top = y + ph;
    const GLint bars[4][4] = {
        {0, 0, x, height},                          // left
        {right, 0, width - right, height},          // right
        {x, 0, pw, y},                              // below
        {x, top, pw, height - top},                 // above
    };
    glEnable(GL_SCISSOR_TEST);
    for (const GLint* bar : bars) {
        if (bar[2] <= 0 || bar[3] <= 0)
            continue;
        glScissor(bar[0], bar[1], bar[2], bar[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}
} // namespace

FramePath displayFramePath() { return placement.path; }
FrameOrigin frameOrigin() { return placement.origin; }
FrameSize frameSize() { return placement.size; }

FrameSize frameSizeFor(int width, int height) {
    FrameSize f;
    f.width = width;
    f.height = height;
    // The largest 4:3 rectangle: as wide as the frame where that leaves it
    // no taller, else as tall.
    if (static_cast<int64_t>(width) * 3 <= static_cast<int64_t>(height) * 4) {
        f.pictureWidth = width;
        f.pictureHeight = static_cast<int>(static_cast<int64_t>(width) * 3 / 4);
    } else {
        f.pictureHeight = height;
        f.pictureWidth = static_cast<int>(static_cast<int64_t>(height) * 4 / 3);
    }
    f.pictureX = (width - f.pictureWidth) / 2;
    f.pictureY = (height - f.pictureHeight) / 2;
    f.scale = static_cast<float>(f.pictureHeight) / static_cast<float>(displayHeight);
    return f;
}

namespace {
// A frame other than 800 x 600 is a target of its own size; the context's
// limits are checked (a driver may make a smaller one, or none, quietly).
bool sizedFrameProblem(const FrameTarget& t, const FrameSize& f, const char** error) {
    static char message[160];
    if (t.path == FramePath::BackBuffer) {
        *error = "--size needs framebuffer objects, and this OpenGL has none: the frame can only be 800 x 600";
        return true;
    }
    GLint renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const int limit = std::min(renderbuffer > 0 ? renderbuffer : frameSideMax, std::min(viewport[0], viewport[1]));
    if (f.width > limit || f.height > limit) {
        std::snprintf(message, sizeof message,
                      "--size %dx%d is larger than this OpenGL draws (at most %d a side: its largest renderbuffer and viewport)",
                      f.width, f.height, limit);
        *error = message;
        return true;
    }
    return false;
}
} // namespace

bool openFrameTarget(FrameTarget& t, GlProcLookup lookup, int width, int height, int frameWidth, int frameHeight,
                     const char** error) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!version) {
        *error = "cannot create the frame: no OpenGL context is current";
        return false;
    }
    // 0 x 0: the show's own 800 x 600; -1 x -1: the buffer's size.
    const bool sized = frameWidth != 0 || frameHeight != 0;
    placement.size = !sized ? FrameSize{} : frameWidth < 0 ? frameSizeFor(width, height) : frameSizeFor(frameWidth, frameHeight);
    t = FrameTarget{};
    t.path = offeredPath(version, extensions ? extensions : "");
    if (sized && t.path != FramePath::BackBuffer && sizedFrameProblem(t, placement.size, error))
        return false;
    if (t.path != FramePath::BackBuffer &&
        !(loadCalls(t, lookup, t.path == FramePath::TargetExt ? "EXT" : "") &&
          makeTarget(t, placement.size.width, placement.size.height))) {
        closeFrameTarget(t); // a call missing after all, or an incomplete target: the back buffer it is
        t.path = FramePath::BackBuffer;
    }
    if (sized && sizedFrameProblem(t, placement.size, error))
        return false;
    placement.path = t.path;
    placement.drawableWidth = width;
    placement.drawableHeight = height;
    placement.origin = t.path == FramePath::BackBuffer ? originIn(width, height)
                                                       : FrameOrigin{placement.size.pictureX, placement.size.pictureY};
    // A fresh context's viewport and scissor box are its drawable's size,
    // which on a fullscreen desktop is not the picture's; the show expects
    // the picture's.
    glViewport(placement.origin.x, placement.origin.y, placement.size.pictureWidth, placement.size.pictureHeight);
    glScissor(placement.origin.x, placement.origin.y, placement.size.pictureWidth, placement.size.pictureHeight);
    return true;
}

bool remakeFrameTarget(FrameTarget& t, GlProcLookup lookup, int width, int height, int frameWidth, int frameHeight,
                       const char** error) {
    closeFrameTarget(t);
    return openFrameTarget(t, lookup, width, height, frameWidth, frameHeight, error);
}

void followedFrame(int width, int height, int& frameWidth, int& frameHeight) {
    GLint renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    int limit = frameSideMax;
    for (GLint side : {renderbuffer, viewport[0], viewport[1]})
        if (side > 0)
            limit = std::min(limit, static_cast<int>(side));
    frameWidth = std::min(width, limit);
    frameHeight = std::min(height, limit);
    if (frameSizeFor(frameWidth, frameHeight).pictureHeight < displayHeight) {
        frameWidth = displayWidth;
        frameHeight = displayHeight;
    }
}

bool followDrawable(FrameTarget& t, GlProcLookup lookup, int width, int height, const char** error) {
    // Most frames: the buffer has the size it had, and no call is made.
    if (width == placement.drawableWidth && height == placement.drawableHeight)
        return true;
    int w = 0, h = 0;
    followedFrame(width, height, w, h);
    if (w == placement.size.width && h == placement.size.height) {
        placement.drawableWidth = width;
        placement.drawableHeight = height;
        return true;
    }
    return remakeFrameTarget(t, lookup, width, height, w, h, error) ||
           remakeFrameTarget(t, lookup, width, height, displayWidth, displayHeight, error);
}

void presentFrameTarget(FrameTarget& t, int width, int height) {
    if (t.path == FramePath::BackBuffer) {
        const SavedClearState saved = saveClearState();
        clearBars(width, height);
        restoreClearState(saved);
        moveFrame(originIn(width, height));
        return;
    }
    const FrameSize& f = placement.size;
    // The frame's own aspect kept (4:3 but for a --size of another).
    int w = width, h = static_cast<int>(static_cast<int64_t>(width) * f.height / f.width);
    if (h > height) {
        h = height;
        w = static_cast<int>(static_cast<int64_t>(height) * f.width / f.height);
    }
    int x = (width - w) / 2, y = (height - h) / 2;

    blackenFrameBars(t);
    const SavedClearState saved = saveClearState();
    glDisable(GL_SCISSOR_TEST);
    t.bindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
    t.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (w > 0 && h > 0)
        t.blitFramebuffer(0, 0, f.width, f.height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                          w == f.width && h == f.height ? GL_NEAREST : GL_LINEAR);
    restoreClearState(saved);
}

void blackenFrameBars(const FrameTarget& t) {
    const FrameSize& f = placement.size;
    if (t.path == FramePath::BackBuffer || (f.pictureWidth == f.width && f.pictureHeight == f.height))
        return;
    const SavedClearState saved = saveClearState();
    clearBars(f.width, f.height);
    restoreClearState(saved);
}

void bindFrameTargetAgain(FrameTarget& t) {
    if (t.path != FramePath::BackBuffer)
        t.bindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
}

void closeFrameTarget(FrameTarget& t) {
    if (t.path != FramePath::BackBuffer && t.bindFramebuffer && t.deleteFramebuffers && t.deleteRenderbuffers) {
        t.bindFramebuffer(GL_FRAMEBUFFER, 0);
        if (t.framebuffer)
            t.deleteFramebuffers(1, &t.framebuffer);
        if (t.colourBuffer)
            t.deleteRenderbuffers(1, &t.colourBuffer);
        if (t.depthBuffer)
            t.deleteRenderbuffers(1, &t.depthBuffer);
    }
    placement.origin = FrameOrigin{};
    t = FrameTarget{};
    // The size stays for the report (frameSize of the last display).
}
