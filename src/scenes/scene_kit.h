// What the scene bodies share.
//
//  - Scene time: scene-local time, layer time and spin angles from demoTime
//  - Scene state: screenPoints, the spin leads, the scenes' textures, meshes
//  - Render-state helpers: capture, camera, overlay
//  - Mesh drawing: wireframe, lit, normal-textured, two-pass chrome
//  - Projection and head-up display: projectVertices, projectPoint, sprites
//  - Text effects: the digit grid and the progress line
//  - Music: pulse rewinds and spin kicks
//
// Render-state contract: OpenGL state persists from frame to frame and from
// scene to scene. A body sets what it relies on and inherits the rest from the
// previous frame (or, on a window's first frame, from the previous scene).
// The frame tail leaves identity matrices with model-view current, texturing
// on, lighting off, the colour (0.9, 0.9, 1.0) and fontTexture bound. The depth
// function is the default less until the first chrome draw sets less-or-equal.
//
// src/scenes stands on layers, the subsystems (geometry, textures, text,
// music), core and platform; only the show and the recording stand on it.
#pragma once
#include "geometry/mesh.h"
#include "scenes/06_camera_paths.h"
#include "scenes/07_boot_lines.h"
#include "scenes/08_tunnel_points.h"

#include <cstdint>

// ---- Scene time --------------------------------------------------------------

// Milliseconds since the window start, t - start modulo 2^32, as an exact
// double (every uint32 is exact in a double).
double sceneTime(uint32_t t, uint32_t windowStart);
// Layer time of a 13.8 s window (s / 13.8, 0 ... 1000 over the window),
// divided in double and narrowed to float.
float layerTime(uint32_t t, uint32_t windowStart);
// The same for the two 27.6 s windows.
float longLayerTime(uint32_t t, uint32_t windowStart);
// t / divisor degrees, t taken exactly.
float spinDegrees(uint32_t t, double divisor);
// -t / divisor degrees, t negated as a signed 32-bit integer first.
float reverseSpinDegrees(uint32_t t, double divisor);
// (t + lead) / divisor degrees, the sum formed as a 64-bit integer.
float ledSpinDegrees(uint32_t t, int32_t lead, double divisor);

// ---- Scene state ---------------------------------------------------------------

// A projected point as GL reports the current raster position: window x and y
// in pixels (origin lower left of the 800 x 600 window), depth and w.
struct ScreenPoint {
    float x;
    float y;
    float depth;
    float w;
};
constexpr int screenPointCount = 418;

// GL names of the environment maps, looked up once at the end of start-up.
struct SceneTextures {
    uint32_t envmap;
    uint32_t envmap2;
    uint32_t envmap3; // no recipe makes it: the envmap2 texture
    uint32_t bumpy;   // no recipe makes it: the envmap2 texture; never drawn
};

// The scenes' process-wide state, in one record: what start-up makes for
// them, and what a frame leaves for the next.
struct SceneState {
    // Made at start-up.
    CameraPath eyePath;    // window 6: where the camera is
    CameraPath targetPath; // and where it looks
    char bootLines[bootLineCount][bootLineBytes]; // window 7
    Vec3 tunnelRings[tunnelRingCount][tunnelRingPoints]; // window 8
    StarField starField;
    SceneTextures textures;
    // Carried from frame to frame.
    ScreenPoint screenPoints[screenPointCount];
    // Milliseconds that the kicks of the chrome scene have added to its two
    // spins; zero at program start, never reset by that scene.
    int32_t spinLeadZ;
    int32_t spinLeadX;
};
SceneState& sceneState();
// Looks the four keys up; a key that the store does not hold gets the
// envmap2 texture, as the lookup right after envmap2's always has.
void lookupSceneTextures();

// The start-up meshes 1 ... 7 that the scenes draw.
const Mesh& sceneMesh(int number);

// ---- Render-state helpers ------------------------------------------------------

// Copies the lower-left 512 x 512 pixels of the back buffer into
// captureTexture; leaves texturing on and captureTexture bound.
void captureFrame();
// Perspective (fovy, 4:3, near 0.1, far) in the projection matrix, then a
// look from eye at the origin with z up in the model-view matrix (current).
void setSceneCamera(double fovy, double farPlane, double eyeX, double eyeY, double eyeZ);
// GLU's perspective and look-at, multiplied onto the current matrix with the
// very operations GLU uses, but with the show's own sine and cosine: the
// system's GLU computes them with its C library's (Windows' differ from
// Linux's in the last bit, which moves edges by a pixel).
void applyPerspective(double fovy, double aspect, double zNear, double zFar);
void applyLookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
                 double upY, double upZ);
// Texturing on, lighting off, grey 0.2, additive blending, the font bound:
// what the number column draws with, and what several windows hand on to
// the frame tail and the next frame.
void dimTextStates();

// Identity projection, then identity model-view (current): glVertex2f takes
// normalised device coordinates.
void enterOverlay();

// ---- Mesh drawing ---------------------------------------------------------------
// Each draw is one batch (one draw call, or one begin-end pair) over the faces
// in array order, corners in the order vert0, vert1, vert2. Colour, texture
// and blending are the caller's.

// Vertex arrays stand in for per-vertex calls, with the same pixels (a test
// hook of show/test_hooks.h draws with glBegin ... glEnd throughout).

// GL_LINES, per face vert0-vert1, vert1-vert2, vert2-vert0.
void drawMeshWire(const Mesh& mesh);

// The six line vertices of one face into the caller's open GL_LINES batch.
void emitFaceEdges(const Mesh& mesh, int32_t face);
// Faces 0 ... count - 1 as in drawMeshWire, face i in colour faceColours[3i ...
// 3i + 2]; the last face's colour stays current.
void drawFaceWireShaded(const Mesh& mesh, int32_t count, const float* faceColours);
// GL_TRIANGLES, normal then position per corner.
void drawMeshLit(const Mesh& mesh);
// GL_TRIANGLES, texture coordinate (n.x + 0.5, n.y + 0.5) from the object-space
// normal n, then the normal and the position.
void drawMeshNormalTextured(const Mesh& mesh);
// Two passes: the normal-textured mesh in the base colour, then the
// sphere-mapped lit mesh on exactly the same depths (GL_EQUAL), blended by the
// texture's alpha. The caller has texturing on with the environment map bound,
// depth testing on, its camera and spin set. Leaves blending on with
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), texture generation off, depth function
// less-or-equal.
void drawMeshChrome(const Mesh& mesh, float red, float green, float blue);

// ---- Projection and head-up display ------------------------------------------

// Projects the vertices through the current matrices and the viewport into
// screenPoints 0 ...; a mesh of more than 418 vertices projects its first 418.
void projectVertices(const Mesh& mesh);
// Projects one point into screenPoints entry 0.
void projectPoint(float x, float y, float z);
// Window pixels to normalised device coordinates: x / 400 - 1, y / 300 - 1.
float screenX(float x);
float screenY(float y);
// One quad into the caller's open GL_QUADS batch, (0, 0) at the lower left.
void drawSprite(float x, float y, float h);

// ---- Text effects -----------------------------------------------------------------

// 91 rows of 13 blocks of four random numbers in cell mode, each block a random
// grey 0.1 + randomBelow(1000) / divisor. The caller has texturing on with
// fontTexture bound, additive blending and depth testing off. 5915 draws. On
// the vertex-array path a block's line is cut at 32 characters (the show's
// formats give 15 and at most 12). The last block's grey stays current.
void drawDigitGrid(const char* format, float divisor);
// The line format(s / 138) in white at cell column 173, row 9: 0.0 ... 100.0
// over a 13.8 s window.
void drawProgressLine(const char* format, double s);

// ---- Music -------------------------------------------------------------------------

// Milliseconds a kick adds to a spin lead: nearestInt (32 x level), the product
// narrowed to float first (a level of 1.5 / 32 adds 2, 0.5 / 32 adds 0).
int32_t spinKick(float level);
// A layer list drawn at base - depth x level: each note of the channel rewinds
// the list and it plays forward again as the level falls.
float pulseRewind(float base, float depth, float level);

// ---- Layer lists ---------------------------------------------------------------------

// Draws start-up layer list number (1 ... 13) at a layer time. Every draw of the
// scenes goes through here, so a test can watch which lists a frame draws.
void drawSceneList(int number, float time);

// The letterbox bars replace every pixel of the bottom and top 50 rows,
// colour and alpha alike (no blending, black times the texel, and no depth
// test), whatever lay there. A full-size pass that ends in them calls this
// after its clear: until the bars, nothing is drawn in those rows (a scissor
// box), which saves a sixth of the pass's pixels and changes none. Nothing
// between may read the frame (a capture) or clear it, and nothing after the
// bars may test depth there. (A hook of show/test_hooks.h draws every row.)
void hideLetterboxRows();
// The bars: list 5 at time 0, after ending hideLetterboxRows.
void drawLetterbox();
