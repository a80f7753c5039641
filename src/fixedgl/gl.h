// The show's OpenGL: every source that draws includes this header in place of
// <GL/gl.h> and <GL/glu.h>. Each 1.1 (and GLU) name the show calls is a macro
// for an inline router that calls the real 1.1 function, or, when the display
// was opened on OpenGL ES 3 (`--gl es`), the fixed-function layer's function
// of the same meaning (fixed_gl.h). One binary serves both; the choice is one
// flag read per call (glRoute.layer), set when the display opens.
//
// Names the show does not call are not routed: a new call of another 1.1
// function reaches the 1.1 driver only, so add it here and to the layer.
//
// The calls that name a place in the frame (viewport, scissor box, capture,
// read) get the frame's origin added: (0, 0) but where the show draws
// straight into a window's back buffer that is larger than the frame.
//
// src/fixedgl stands on src/platform alone; core, text, the subsystems,
// layers, scenes, show and record include it.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "platform/display/display.h" // frameOrigin()

// Which way the calls go. Written by startFixedGl / stopFixedGl only.
//
// The one mutable global a header of the show declares: every routed call
// (each glVertex3f of a frame) reads it inline, and a call through a function
// to read one flag would cost more than the routing itself.
struct GlRoute {
    bool layer = false;
};
extern GlRoute glRoute;

// One router: RET name ARGS calls fixed (the layer) or ::name (1.1).
#if defined(__EMSCRIPTEN__)
// The browser has WebGL 2 (ES 3.0) alone: every call goes to the layer.
#define ZYN_GL_ROUTE(ret, name, fixed, params, args)                                                                  \
    ret fixed params;                                                                                                 \
    inline ret route_##name params { return fixed args; }
#else
#define ZYN_GL_ROUTE(ret, name, fixed, params, args)                                                                  \
    ret fixed params;                                                                                                 \
    inline ret route_##name params {                                                                                  \
        if (glRoute.layer)                                                                                            \
            return fixed args;                                                                                        \
        return ::name args;                                                                                           \
    }
#endif

// clang-format off
// Immediate mode and current attributes.
ZYN_GL_ROUTE(void, glBegin, fixedBegin, (GLenum mode), (mode))
ZYN_GL_ROUTE(void, glEnd, fixedEnd, (), ())
ZYN_GL_ROUTE(void, glVertex2f, fixedVertex2f, (GLfloat x, GLfloat y), (x, y))
ZYN_GL_ROUTE(void, glVertex3f, fixedVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
ZYN_GL_ROUTE(void, glTexCoord2f, fixedTexCoord2f, (GLfloat s, GLfloat t), (s, t))
ZYN_GL_ROUTE(void, glColor3f, fixedColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))
ZYN_GL_ROUTE(void, glColor4f, fixedColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
ZYN_GL_ROUTE(void, glNormal3f, fixedNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
// Matrices.
ZYN_GL_ROUTE(void, glMatrixMode, fixedMatrixMode, (GLenum mode), (mode))
ZYN_GL_ROUTE(void, glLoadIdentity, fixedLoadIdentity, (), ())
ZYN_GL_ROUTE(void, glRotatef, fixedRotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z))
ZYN_GL_ROUTE(void, glTranslatef, fixedTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
ZYN_GL_ROUTE(void, glTranslated, fixedTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
ZYN_GL_ROUTE(void, glMultMatrixf, fixedMultMatrixf, (const GLfloat* m), (m))
ZYN_GL_ROUTE(void, glMultMatrixd, fixedMultMatrixd, (const GLdouble* m), (m))
ZYN_GL_ROUTE(void, gluOrtho2D, fixedOrtho2D, (GLdouble l, GLdouble r, GLdouble b, GLdouble t), (l, r, b, t))
// Client arrays.
ZYN_GL_ROUTE(void, glEnableClientState, fixedEnableClientState, (GLenum a), (a))
ZYN_GL_ROUTE(void, glDisableClientState, fixedDisableClientState, (GLenum a), (a))
ZYN_GL_ROUTE(void, glVertexPointer, fixedVertexPointer, (GLint n, GLenum type, GLsizei stride, const GLvoid* p), (n, type, stride, p))
ZYN_GL_ROUTE(void, glNormalPointer, fixedNormalPointer, (GLenum type, GLsizei stride, const GLvoid* p), (type, stride, p))
ZYN_GL_ROUTE(void, glColorPointer, fixedColorPointer, (GLint n, GLenum type, GLsizei stride, const GLvoid* p), (n, type, stride, p))
ZYN_GL_ROUTE(void, glTexCoordPointer, fixedTexCoordPointer, (GLint n, GLenum type, GLsizei stride, const GLvoid* p), (n, type, stride, p))
ZYN_GL_ROUTE(void, glDrawArrays, fixedDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
ZYN_GL_ROUTE(void, glDrawElements, fixedDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* i), (mode, count, type, i))
// Lighting, texture generation, raster position, queries.
ZYN_GL_ROUTE(void, glEnable, fixedEnable, (GLenum cap), (cap))
ZYN_GL_ROUTE(void, glDisable, fixedDisable, (GLenum cap), (cap))
ZYN_GL_ROUTE(void, glLightfv, fixedLightfv, (GLenum light, GLenum name, const GLfloat* v), (light, name, v))
ZYN_GL_ROUTE(void, glShadeModel, fixedShadeModel, (GLenum mode), (mode))
ZYN_GL_ROUTE(void, glTexGeni, fixedTexGeni, (GLenum coord, GLenum name, GLint v), (coord, name, v))
ZYN_GL_ROUTE(void, glRasterPos3f, fixedRasterPos3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
ZYN_GL_ROUTE(const GLubyte*, glGetString, fixedGetString, (GLenum name), (name))
// Textures.
ZYN_GL_ROUTE(void, glGenTextures, fixedGenTextures, (GLsizei n, GLuint* t), (n, t))
ZYN_GL_ROUTE(void, glDeleteTextures, fixedDeleteTextures, (GLsizei n, const GLuint* t), (n, t))
ZYN_GL_ROUTE(void, glBindTexture, fixedBindTexture, (GLenum target, GLuint t), (target, t))
ZYN_GL_ROUTE(void, glTexParameteri, fixedTexParameteri, (GLenum target, GLenum name, GLint v), (target, name, v))
ZYN_GL_ROUTE(void, glTexParameterf, fixedTexParameterf, (GLenum target, GLenum name, GLfloat v), (target, name, v))
ZYN_GL_ROUTE(void, glTexImage2D, fixedTexImage2D, (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type, const GLvoid* p), (target, level, internal, w, h, border, format, type, p))
ZYN_GL_ROUTE(void, glCopyTexImage2D, fixedCopyTexImage2D, (GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei w, GLsizei h, GLint border), (target, level, internal, x + frameOrigin().x, y + frameOrigin().y, w, h, border))
ZYN_GL_ROUTE(GLint, gluBuild2DMipmaps, fixedBuild2DMipmaps, (GLenum target, GLint internal, GLsizei w, GLsizei h, GLenum format, GLenum type, const void* p), (target, internal, w, h, format, type, p))
ZYN_GL_ROUTE(void, glPixelStorei, fixedPixelStorei, (GLenum name, GLint v), (name, v))
// Fragment state, the frame and read-back.
ZYN_GL_ROUTE(void, glBlendFunc, fixedBlendFunc, (GLenum s, GLenum d), (s, d))
ZYN_GL_ROUTE(void, glDepthFunc, fixedDepthFunc, (GLenum f), (f))
ZYN_GL_ROUTE(void, glCullFace, fixedCullFace, (GLenum f), (f))
ZYN_GL_ROUTE(void, glColorMask, fixedColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
ZYN_GL_ROUTE(void, glScissor, fixedScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x + frameOrigin().x, y + frameOrigin().y, w, h))
ZYN_GL_ROUTE(void, glViewport, fixedViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x + frameOrigin().x, y + frameOrigin().y, w, h))
ZYN_GL_ROUTE(void, glClearColor, fixedClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
ZYN_GL_ROUTE(void, glClear, fixedClear, (GLbitfield mask), (mask))
ZYN_GL_ROUTE(void, glReadPixels, fixedReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* p), (x + frameOrigin().x, y + frameOrigin().y, w, h, format, type, p))
ZYN_GL_ROUTE(void, glFinish, fixedFinish, (), ())
ZYN_GL_ROUTE(void, glFlush, fixedFlush, (), ())
// clang-format on
#undef ZYN_GL_ROUTE

// The raster position comes back in the buffer's coordinates; the show's are
// the frame's.
void fixedGetFloatv(GLenum name, GLfloat* v);
inline void route_glGetFloatv(GLenum name, GLfloat* v) {
    if (glRoute.layer)
        fixedGetFloatv(name, v);
    else
        ::glGetFloatv(name, v);
    if (name == GL_CURRENT_RASTER_POSITION) {
        v[0] -= static_cast<GLfloat>(frameOrigin().x);
        v[1] -= static_cast<GLfloat>(frameOrigin().y);
    }
}

#define glBegin route_glBegin
#define glEnd route_glEnd
#define glVertex2f route_glVertex2f
#define glVertex3f route_glVertex3f
#define glTexCoord2f route_glTexCoord2f
#define glColor3f route_glColor3f
#define glColor4f route_glColor4f
#define glNormal3f route_glNormal3f
#define glMatrixMode route_glMatrixMode
#define glLoadIdentity route_glLoadIdentity
#define glRotatef route_glRotatef
#define glTranslatef route_glTranslatef
#define glTranslated route_glTranslated
#define glMultMatrixf route_glMultMatrixf
#define glMultMatrixd route_glMultMatrixd
#define gluOrtho2D route_gluOrtho2D
#define glEnableClientState route_glEnableClientState
#define glDisableClientState route_glDisableClientState
#define glVertexPointer route_glVertexPointer
#define glNormalPointer route_glNormalPointer
#define glColorPointer route_glColorPointer
#define glTexCoordPointer route_glTexCoordPointer
#define glDrawArrays route_glDrawArrays
#define glDrawElements route_glDrawElements
#define glEnable route_glEnable
#define glDisable route_glDisable
#define glLightfv route_glLightfv
#define glShadeModel route_glShadeModel
#define glTexGeni route_glTexGeni
#define glRasterPos3f route_glRasterPos3f
#define glGetFloatv route_glGetFloatv
#define glGetString route_glGetString
#define glGenTextures route_glGenTextures
#define glDeleteTextures route_glDeleteTextures
#define glBindTexture route_glBindTexture
#define glTexParameteri route_glTexParameteri
#define glTexParameterf route_glTexParameterf
#define glTexImage2D route_glTexImage2D
#define glCopyTexImage2D route_glCopyTexImage2D
#define gluBuild2DMipmaps route_gluBuild2DMipmaps
#define glPixelStorei route_glPixelStorei
#define glBlendFunc route_glBlendFunc
#define glDepthFunc route_glDepthFunc
#define glCullFace route_glCullFace
#define glColorMask route_glColorMask
#define glScissor route_glScissor
#define glViewport route_glViewport
#define glClearColor route_glClearColor
#define glClear route_glClear
#define glReadPixels route_glReadPixels
#define glFinish route_glFinish
#define glFlush route_glFlush
