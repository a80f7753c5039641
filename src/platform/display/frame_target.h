// Private to src/platform/: the off-screen 800 x 600 frame every display
// draws into, a framebuffer object with an RGBA8 colour and a 24-bit depth
// renderbuffer. The window backends present it scaled; the off-screen ones
// read it back. One target for all means one rasterisation: Mesa draws into a
// window system's own buffer (an EGL pbuffer, say) upside down relative to a
// framebuffer object, and so fills edge pixels by the other side of its fill
// rule; through the same target, a shot, the window and the Windows build
// draw the same pixels.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

struct FrameTarget {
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
};

// The context's way to find a GL entry point (null when it has none).
using GlProcLookup = void* (*)(const char* name);

// Loads the calls past 1.1 and makes the target, bound for drawing, with the
// viewport and scissor box of the frame. False with *error set to one line
// (the missing call, or the incomplete framebuffer).
bool openFrameTarget(FrameTarget& target, GlProcLookup lookup, const char** error);
// Draws the target into the bound window's buffer of width x height, scaled,
// centred, 4:3 kept, black bars around it, then binds the target again. The
// caller swaps between the two.
void presentFrameTarget(FrameTarget& target, int width, int height);
void bindFrameTargetAgain(FrameTarget& target);
void closeFrameTarget(FrameTarget& target);
