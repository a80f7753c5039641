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
// The fixed*(...) functions themselves are declared by fixedgl/gl.h, which
// routes the show's calls to them; this header adds what the display, the
// tests and the benchmark need.
#pragma once
#include "fixedgl/gl.h"

#include <cstdint>

// The context's way to find an entry point by name.
using FixedGlLookup = void* (*)(const char* name);

// Loads the ES 3 calls, makes the buffers and programs' home and routes the
// show's calls here. False with *error set when a call is missing.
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

// The vertex stage on the processor, for a table of inputs: the eye-space
// position and normal, the lit colour (lighting with the current light and
// the default material) and the sphere-map coordinates, with the shaders'
// formulas and order of operations.
struct FixedVertexOut {
    float eye[4];
    float normal[3];
    float colour[4];
    float sphere[2];
};
FixedVertexOut fixedVertexStage(const float position[3], const float normal[3]);

// Counters of the batching since start (the benchmark prints them).
struct FixedGlCounters {
    uint64_t draws = 0;    // ES draw calls
    uint64_t vertices = 0; // vertices sent
    uint64_t bytes = 0;    // vertex and index bytes uploaded
};
FixedGlCounters fixedGlCounters();
