// Private to src/platform/: the off-screen frame (800 x 600, or --size) every display
// draws into, a framebuffer object with an RGBA8 colour and a 24-bit depth
// renderbuffer. The window backends present it scaled; the off-screen ones
// read it back. One target for all means one rasterisation: Mesa draws into a
// window system's own buffer (an EGL pbuffer, say) upside down relative to a
// framebuffer object, and so fills edge pixels by the other side of its fill
// rule; through the same target, a shot, the window and the Windows build
// draw the same pixels.
//
// An OpenGL without framebuffer objects (Windows' own 1.1, a driver that
// offers neither the core nor the EXT calls) has no target: the show draws
// straight into the window's back buffer, the frame at its place there
// (frameOrigin), unscaled, centred, black bars around it. Scaling it would
// need a second buffer to draw from, which is what such an OpenGL lacks; a
// window smaller than the frame cuts it (the windows keep at least its size).
// The back buffer must keep its pixels over a swap (a copying swap, as
// Windows' software renderer and Mesa's on X make it), as the target does.
#pragma once
#include "platform/display/display.h"

#include <GL/gl.h>
#include <GL/glext.h>

struct FrameTarget {
    FramePath path = FramePath::Target;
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

// Makes the target, bound for drawing, with the viewport and scissor box of
// the frame, through the calls by the names the context offers; on an OpenGL
// without them (or whose target is incomplete) the frame is placed in the
// bound buffer of width x height instead. The frame is frameWidth x
// frameHeight (0 x 0: the show's 800 x 600; -1 x -1: width x height), which
// needs a target where it is not 800 x 600. False with *error set to one line
// when there is no current context, or a frame of that size cannot be made.
bool openFrameTarget(FrameTarget& target, GlProcLookup lookup, int width, int height, int frameWidth, int frameHeight,
                     const char** error);
// Makes the target anew for a frame of another size (the page's canvas
// resized), as openFrameTarget makes it; what it held is gone.
bool remakeFrameTarget(FrameTarget& target, GlProcLookup lookup, int width, int height, int frameWidth,
                       int frameHeight, const char** error);
// Draws the target into the bound window's buffer of width x height, scaled,
// centred, 4:3 kept, black bars around it, then binds the target again. The
// caller swaps between the two. Without a target: clears the bars around the
// frame and moves the frame to its place in a buffer of the new size.
void presentFrameTarget(FrameTarget& target, int width, int height);
// In a target whose picture does not fill it: clears the bars around the
// picture to black (the show's clears reach them), as every present does
// first. A headless swap, which presents nothing, calls it so that what is
// read back has its bars.
void blackenFrameBars(const FrameTarget& target);
void bindFrameTargetAgain(FrameTarget& target);
void closeFrameTarget(FrameTarget& target);
