// The fixed-function layer: the OpenGL 1.1 calls the show makes, with their
// 1.1 meaning, over an OpenGL ES 3.0 context (and nothing beyond what WebGL 2
// offers: no client-memory arrays, no geometry shaders, no polygon mode).
//
//  - Start and stop: the ES entry points come from the display's lookup
//  - Matrices: modelview and projection on the processor, in single
//    precision with the 1.1 pipeline's own products and its inverse for the
//    normals; the texture matrix is only ever reset, so it stays identity
//  - Immediate mode: vertices are gathered with the current attributes into
//    one batch (quads as two triangles each, split as the 1.1 pipeline splits
//    them) and drawn when the state changes, as the 1.1 driver does
//  - Client arrays: copied into buffers at the draw
//  - Shading: a family of nine programs (lighting x texture x sphere map,
//    and the unlit ones again for draws of one colour), with the 1.1
//    pipeline's formulas in its order of operations
//  - The raster position, computed here with the same transform
//
// Limits: what the show calls, and nothing past it (a call outside them is
// drawn otherwise than 1.1 would, or not at all):
//  - primitives: GL_TRIANGLES, GL_QUADS, GL_LINES and GL_POINTS (1 pixel, and
//    only untextured and unlit); no strips or fans, no polygon mode
//  - one light: the first of GL_LIGHT0 ... GL_LIGHT7 that is enabled lights,
//    positional (w = 1; a directional light is drawn as a point at its
//    direction), without attenuation or spot; the default material
//    and light model (no glMaterial, no two-sided lighting, no separate
//    specular colour); smooth shading only
//  - one texture unit, GL_MODULATE; texture generation only GL_SPHERE_MAP
//    (any other mode keeps the vertex's own coordinate); the texture matrix
//    is the identity; a copy from the frame into a level 0 that a copy of
//    the same size and format made goes into that image (glCopyTexSubImage2D)
//  - client arrays of GL_FLOAT, indices of GL_UNSIGNED_INT; each array draw
//    copies elements 0 ... the highest index into a buffer, arrays that share
//    memory as one block, unless a kept buffer holds the same bytes from the
//    same place already (32 kept for arrays, 16 for indices, the least
//    recently used given up first; each keeps a copy to compare)
//  - a batch holds any number of vertices (it grows; its indices are 32-bit)
//    and is drawn at the next state change, query, clear, copy, read or
//    present; no display lists, no matrix stacks (push and pop), no fog
//  - the nine programs are built when the layer starts: one that does not
//    build fails the start (and the display's open) with one line
//
// The fixed*(...) functions themselves are declared by fixedgl/gl.h, which
// routes the show's calls to them; this header adds what the display, the
// tests and the benchmark need.
#pragma once
#include "fixedgl/gl.h"

#include <cstdint>

// The context's way to find an entry point by name.
using FixedGlLookup = void* (*)(const char* name);

// Loads the ES 3 calls, makes the buffers, builds every program and routes
// the show's calls here. False with *error set (one line) when a call is
// missing or a program does not build; the calls then stay on 1.1.
bool startFixedGl(FixedGlLookup lookup, const char** error);
// Routes the calls back to 1.1 and forgets the GL objects (the context that
// held them is going away).
void stopFixedGl();
bool fixedGlRunning();

// Draws what is gathered. Every state change, query, clear, copy and read
// does this itself; the display calls it before a present.
void fixedFlushBatch();

// ---- What the tests and the benchmark look at ------------------------------------

// Column-major 4 x 4 matrices, as glGetFloatv gives them.
struct FixedMatrices {
    float modelView[16];
    float projection[16];
    float modelViewProjection[16]; // projection x modelview, as the shaders get it
    float normalRows[9];           // the rows of the modelview's inverse transpose (3 x 3)
};
FixedMatrices fixedMatrices();

// Counters of the batching since start (the benchmark prints them).
struct FixedGlCounters {
    uint64_t draws = 0;    // ES draw calls
    uint64_t vertices = 0; // vertices sent
    uint64_t uploads = 0;  // buffer uploads (glBufferData)
    uint64_t bytes = 0;    // vertex and index bytes uploaded
};
FixedGlCounters fixedGlCounters();
// The name of the program the last draw used ("lit sphere-mapped"; empty
// before the first draw).
const char* fixedGlLastProgram();
