#include "platform/display/frame_target.h"

#include "platform/display/display.h"

#include <cstdio>

namespace {
template <typename F> bool load(F& f, GlProcLookup lookup, const char* name, const char** missing) {
    f = reinterpret_cast<F>(lookup(name));
    if (!f && !*missing)
        *missing = name;
    return f != nullptr;
}
} // namespace

bool openFrameTarget(FrameTarget& t, GlProcLookup lookup, const char** error) {
    const char* missing = nullptr;
    bool ok = load(t.genFramebuffers, lookup, "glGenFramebuffers", &missing);
    ok = load(t.bindFramebuffer, lookup, "glBindFramebuffer", &missing) && ok;
    ok = load(t.deleteFramebuffers, lookup, "glDeleteFramebuffers", &missing) && ok;
    ok = load(t.genRenderbuffers, lookup, "glGenRenderbuffers", &missing) && ok;
    ok = load(t.bindRenderbuffer, lookup, "glBindRenderbuffer", &missing) && ok;
    ok = load(t.deleteRenderbuffers, lookup, "glDeleteRenderbuffers", &missing) && ok;
    ok = load(t.renderbufferStorage, lookup, "glRenderbufferStorage", &missing) && ok;
    ok = load(t.framebufferRenderbuffer, lookup, "glFramebufferRenderbuffer", &missing) && ok;
    ok = load(t.checkFramebufferStatus, lookup, "glCheckFramebufferStatus", &missing) && ok;
    ok = load(t.blitFramebuffer, lookup, "glBlitFramebuffer", &missing) && ok;
    if (!ok) {
        static char message[160];
        std::snprintf(message, sizeof message,
                      "cannot create the 800 x 600 frame target: this OpenGL has no %s (framebuffer objects)",
                      missing);
        *error = message;
        return false;
    }
    t.genFramebuffers(1, &t.framebuffer);
    t.bindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    t.genRenderbuffers(1, &t.colourBuffer);
    t.bindRenderbuffer(GL_RENDERBUFFER, t.colourBuffer);
    t.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, displayWidth, displayHeight);
    t.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colourBuffer);
    t.genRenderbuffers(1, &t.depthBuffer);
    t.bindRenderbuffer(GL_RENDERBUFFER, t.depthBuffer);
    t.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, displayWidth, displayHeight);
    t.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthBuffer);
    t.bindRenderbuffer(GL_RENDERBUFFER, 0);
    // A fresh context's viewport and scissor box are its drawable's size,
    // which on a fullscreen desktop is not 800 x 600; the show expects the
    // frame's.
    glViewport(0, 0, displayWidth, displayHeight);
    glScissor(0, 0, displayWidth, displayHeight);
    if (t.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *error = "cannot create the 800 x 600 frame target (the framebuffer is incomplete)";
        return false;
    }
    return true;
}

// The show relies on its own clear colour, colour mask and scissor state, so
// the bars are cleared with those saved and put back.
void presentFrameTarget(FrameTarget& t, int width, int height) {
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

    t.bindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
    t.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (w > 0 && h > 0)
        t.blitFramebuffer(0, 0, displayWidth, displayHeight, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                          w == displayWidth && h == displayHeight ? GL_NEAREST : GL_LINEAR);

    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void bindFrameTargetAgain(FrameTarget& t) { t.bindFramebuffer(GL_FRAMEBUFFER, t.framebuffer); }

void closeFrameTarget(FrameTarget& t) {
    if (!t.bindFramebuffer)
        return;
    t.bindFramebuffer(GL_FRAMEBUFFER, 0);
    t.deleteFramebuffers(1, &t.framebuffer);
    t.deleteRenderbuffers(1, &t.colourBuffer);
    t.deleteRenderbuffers(1, &t.depthBuffer);
    t = FrameTarget{};
}
