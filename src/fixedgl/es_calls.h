// Private to src/fixedgl/: the OpenGL ES 3.0 entry points the layer calls,
// one table filled from the display's lookup. The layer's own sources
// include this before fixedgl/gl.h, whose macros would otherwise rename the
// 1.1 prototypes the field types are taken from, and call only the table.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

// Every ES 3.0 call the layer makes: (type, name).
#define ZYN_ES_CALLS(X)                                                                                               \
    X(decltype(&::glEnable), Enable)                                                                                  \
    X(decltype(&::glDisable), Disable)                                                                                \
    X(decltype(&::glBlendFunc), BlendFunc)                                                                            \
    X(decltype(&::glDepthFunc), DepthFunc)                                                                            \
    X(decltype(&::glCullFace), CullFace)                                                                              \
    X(decltype(&::glColorMask), ColorMask)                                                                            \
    X(decltype(&::glScissor), Scissor)                                                                                \
    X(decltype(&::glViewport), Viewport)                                                                              \
    X(decltype(&::glClearColor), ClearColor)                                                                          \
    X(decltype(&::glClear), Clear)                                                                                    \
    X(decltype(&::glReadPixels), ReadPixels)                                                                          \
    X(decltype(&::glFinish), Finish)                                                                                  \
    X(decltype(&::glFlush), Flush)                                                                                    \
    X(decltype(&::glGetFloatv), GetFloatv)                                                                            \
    X(decltype(&::glGetIntegerv), GetIntegerv)                                                                        \
    X(decltype(&::glGetBooleanv), GetBooleanv)                                                                        \
    X(decltype(&::glIsEnabled), IsEnabled)                                                                            \
    X(decltype(&::glGetString), GetString)                                                                            \
    X(decltype(&::glGenTextures), GenTextures)                                                                        \
    X(decltype(&::glDeleteTextures), DeleteTextures)                                                                  \
    X(decltype(&::glBindTexture), BindTexture)                                                                        \
    X(decltype(&::glTexParameteri), TexParameteri)                                                                    \
    X(decltype(&::glTexParameterf), TexParameterf)                                                                    \
    X(decltype(&::glTexImage2D), TexImage2D)                                                                          \
    X(decltype(&::glCopyTexImage2D), CopyTexImage2D)                                                                  \
    X(decltype(&::glCopyTexSubImage2D), CopyTexSubImage2D)                                                            \
    X(decltype(&::glPixelStorei), PixelStorei)                                                                        \
    X(decltype(&::glDrawArrays), DrawArrays)                                                                          \
    X(decltype(&::glDrawElements), DrawElements)                                                                      \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                                                        \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                            \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                            \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                          \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                              \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                    \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                            \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                          \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                            \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                                \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                              \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                            \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                  \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                  \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                  \
    X(PFNGLUNIFORM2FVPROC, Uniform2fv)                                                                                \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                                                                \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                                                \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                          \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                      \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                      \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                      \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                                                    \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                              \
    X(PFNGLVERTEXATTRIB4FVPROC, VertexAttrib4fv)

// One function pointer for each entry of the list above, under its name without the gl prefix.
// load() in fixed_gl.cpp fills the table, and startFixedGl() goes on only when no pointer came
// back null, so the layer's code after that point calls through the fields without checking them.
// The pointers must be in place before startFixedGl() reads the viewport, the clear colour and the
// scissor state through them. resetState() takes a copy of the table and puts it back after
// setting the rest of the state to its defaults; without that copy the reset would wipe the
// pointers just loaded.
struct EsCalls {
// The type argument is already a pointer type, both as decltype of a function's address and as a
// PFNGL...PROC typedef, so no star is added here. X(decltype(&::glClear), Clear) becomes the field
// decltype(&::glClear) Clear = nullptr. Taking the type from the GL headers gives a call through
// the field the same argument checks as the prototype, and load() casts the looked-up address to
// that same type. The null default means that a table not yet loaded holds null pointers rather
// than indeterminate values.
#define ZYN_ES_FIELD(type, name) type name = nullptr;
    // load() expands the same list, looking up "gl" joined to the name, as in glClear for Clear,
    // so one new entry there gives both the field and its loading. The name must therefore be the
    // exact GL name after the prefix. Each entry is also a requirement: if the lookup returns null
    // for a single one, load() fails and the layer does not start, so a call that a context may
    // lack does not belong in the list. Fields are reached by name, so the order of entries only
    // decides which missing call the error message reports, namely the first.
    ZYN_ES_CALLS(ZYN_ES_FIELD)
#undef ZYN_ES_FIELD
};
