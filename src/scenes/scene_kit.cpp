// The scene kit: time arithmetic, shared scene state, capture, cameras, mesh
// drawing modes, projection, sprites, the digit grid, the progress line and
// the music pulses.
//
//  - Scene time
//  - Scene state
//  - Render-state helpers
//  - Mesh drawing
//  - Projection and head-up display
//  - Text effects
//  - Music
//  - Layer lists
#include "scenes/scene_kit.h"

#include "bitmap_font/bitmap_font.h"
#include "core/maths.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "geometry/mesh_set.h"
#include "layers/layer_lists.h"
#include "textures/texture_store.h"

#include <cmath>
#include <cstdio>

// ---- Scene time --------------------------------------------------------------

double sceneTime(uint32_t t, uint32_t windowStart) {
    uint32_t s = t - windowStart; // unsigned, as the clock wraps
    return static_cast<double>(static_cast<uint64_t>(s));
}

float layerTime(uint32_t t, uint32_t windowStart) {
    return static_cast<float>(sceneTime(t, windowStart) / 13.8);
}

float longLayerTime(uint32_t t, uint32_t windowStart) {
    return static_cast<float>(sceneTime(t, windowStart) / 27.6);
}

float spinDegrees(uint32_t t, double divisor) {
    return static_cast<float>(static_cast<double>(static_cast<uint64_t>(t)) / divisor);
}

float reverseSpinDegrees(uint32_t t, double divisor) {
    // Two's complement negation of the 32-bit pattern, read as signed.
    int32_t negated = static_cast<int32_t>(0u - t);
    return static_cast<float>(static_cast<double>(negated) / divisor);
}

float ledSpinDegrees(uint32_t t, int32_t lead, double divisor) {
    int64_t sum = static_cast<int64_t>(t) + static_cast<int64_t>(lead);
    return static_cast<float>(static_cast<double>(sum) / divisor);
}

// ---- Scene state ---------------------------------------------------------------

namespace {
SceneState sceneStateRecord;
} // namespace

SceneState& sceneState() { return sceneStateRecord; }

void lookupSceneTextures() {
    sceneState().textures.envmap = findTexture("envmap");
    sceneState().textures.envmap2 = findTexture("envmap2");
    // No recipe makes these two; their lookups stand right after envmap2's
    // and have always handed its texture back.
    sceneState().textures.envmap3 = findTexture("envmap3");
    if (sceneState().textures.envmap3 == 0)
        sceneState().textures.envmap3 = sceneState().textures.envmap2;
    sceneState().textures.bumpy = findTexture("bumpy");
    if (sceneState().textures.bumpy == 0)
        sceneState().textures.bumpy = sceneState().textures.envmap2;
}

const Mesh& sceneMesh(int number) { return startupMesh(number); }

// ---- Render-state helpers ------------------------------------------------------

void dimTextStates() {
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3f(0.2f, 0.2f, 0.2f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
}

void captureFrame() {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureState().captureTexture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 512, 512, 0);
}

void setSceneCamera(double fovy, double farPlane, double eyeX, double eyeY, double eyeZ) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    applyPerspective(fovy, 1.3333333333333333, 0.1, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    applyLookAt(eyeX, eyeY, eyeZ, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
}

void applyPerspective(double fovy, double aspect, double zNear, double zFar) {
    const double radians = fovy / 2 * 3.14159265358979323846 / 180;
    const double deltaZ = zFar - zNear;
    const double sine = maths::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0)
        return;
    const double cotangent = maths::cos(radians) / sine;
    GLdouble m[16] = {};
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(zFar + zNear) / deltaZ;
    m[11] = -1;
    m[14] = -2 * zNear * zFar / deltaZ;
    glMultMatrixd(m);
}

namespace {
// In single precision, as GLU's look-at works.
void normalise(float v[3]) {
    const float r = static_cast<float>(std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    if (r == 0.0f)
        return;
    v[0] /= r;
    v[1] /= r;
    v[2] /= r;
}
void crossProduct(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
} // namespace

void applyLookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
                 double upY, double upZ) {
    float forward[3] = {static_cast<float>(centreX - eyeX), static_cast<float>(centreY - eyeY),
                        static_cast<float>(centreZ - eyeZ)};
    float up[3] = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    float side[3];
    normalise(forward);
    crossProduct(forward, up, side);
    normalise(side);
    crossProduct(side, forward, up);
    GLfloat m[16] = {side[0], up[0], -forward[0], 0, side[1], up[1], -forward[1], 0,
                     side[2], up[2], -forward[2], 0, 0,       0,     0,           1};
    glMultMatrixf(m);
    glTranslated(-eyeX, -eyeY, -eyeZ);
}

void enterOverlay() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// ---- Mesh drawing ---------------------------------------------------------------
// Two paths with the same pixels: vertex arrays (the default, one draw call per
// batch instead of a call per vertex) and the per-vertex immediate calls they
// replace. The arrays hand GL the same vertices in the same order with the
// same attributes, so the rasteriser sees the same primitives.

namespace {
// The switches of show/test_hooks.h: the show draws with both on and no hook.
struct SceneSwitches {
    bool vertexArrays = true;
    bool skipsHiddenRows = true;
    void (*listHook)(int number, float time) = nullptr;
};
SceneSwitches switches;
} // namespace

void setSceneVertexArrays(bool on) { switches.vertexArrays = on; }
void setSceneSkipsHiddenRows(bool on) { switches.skipsHiddenRows = on; }
void setSceneListHook(void (*hook)(int number, float time)) { switches.listHook = hook; }

namespace {
inline void vertexOf(const Mesh& mesh, int32_t v) {
    const Vec3& p = mesh.vertices[v];
    glVertex3f(p.x, p.y, p.z);
}
inline void litCorner(const Mesh& mesh, int32_t v) {
    const Vec3& n = mesh.normals[v];
    glNormal3f(n.x, n.y, n.z);
    vertexOf(mesh, v);
}
inline void normalTexturedCorner(const Mesh& mesh, int32_t v) {
    const Vec3& n = mesh.normals[v];
    glTexCoord2f(n.x + 0.5f, n.y + 0.5f);
    glNormal3f(n.x, n.y, n.z);
    vertexOf(mesh, v);
}

// Scratch for the array path, grown to the largest batch and kept: no
// allocation once every scene has run.
struct Scratch {
    GLuint* indices = nullptr;
    size_t indexCapacity = 0;
    GLfloat* floats = nullptr;
    size_t floatCapacity = 0;
};
Scratch scratch;

GLuint* indexScratch(size_t count) {
    if (count > scratch.indexCapacity) {
        delete[] scratch.indices;
        scratch.indices = new GLuint[count];
        scratch.indexCapacity = count;
    }
    return scratch.indices;
}

GLfloat* floatScratch(size_t count) {
    if (count > scratch.floatCapacity) {
        delete[] scratch.floats;
        scratch.floats = new GLfloat[count];
        scratch.floatCapacity = count;
    }
    return scratch.floats;
}

// Corner indices of every face, three a face.
const GLuint* triangleIndices(const Mesh& mesh) {
    GLuint* out = indexScratch(3 * static_cast<size_t>(mesh.faceCount));
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        const MeshFace& f = mesh.faces[i];
        out[3 * i] = static_cast<GLuint>(f.vert0);
        out[3 * i + 1] = static_cast<GLuint>(f.vert1);
        out[3 * i + 2] = static_cast<GLuint>(f.vert2);
    }
    return out;
}

void drawIndexed(GLenum mode, GLsizei count, const GLuint* indices) {
    glDrawElements(mode, count, GL_UNSIGNED_INT, indices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// After an array draw, OpenGL leaves the current value of every attribute
// whose array was on undefined (some drivers keep the one before, some take
// the last element's). The per-vertex calls leave the last corner's, and
// later immediate drawing inherits it (a quad that sets no normal of its own
// is lit with it), so the array paths set what those calls leave: here the
// normal, and the texture coordinate where one was drawn, of the last face's
// last corner.
void leaveLastCorner(const Mesh& mesh, bool textured) {
    const Vec3& n = mesh.normals[mesh.faces[mesh.faceCount - 1].vert2];
    if (textured)
        glTexCoord2f(n.x + 0.5f, n.y + 0.5f);
    glNormal3f(n.x, n.y, n.z);
}
} // namespace

void emitFaceEdges(const Mesh& mesh, int32_t face) {
    const MeshFace& f = mesh.faces[face];
    vertexOf(mesh, f.vert0);
    vertexOf(mesh, f.vert1);
    vertexOf(mesh, f.vert1);
    vertexOf(mesh, f.vert2);
    vertexOf(mesh, f.vert2);
    vertexOf(mesh, f.vert0);
}

void drawMeshWire(const Mesh& mesh) {
    if (switches.vertexArrays && mesh.faceCount > 0) {
        GLuint* out = indexScratch(6 * static_cast<size_t>(mesh.faceCount));
        for (int32_t i = 0; i < mesh.faceCount; ++i) {
            const MeshFace& f = mesh.faces[i];
            GLuint* e = out + 6 * i;
            e[0] = static_cast<GLuint>(f.vert0);
            e[1] = e[2] = static_cast<GLuint>(f.vert1);
            e[3] = e[4] = static_cast<GLuint>(f.vert2);
            e[5] = static_cast<GLuint>(f.vert0);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vec3), mesh.vertices);
        drawIndexed(GL_LINES, 6 * mesh.faceCount, out);
        return;
    }
    glBegin(GL_LINES);
    for (int32_t i = 0; i < mesh.faceCount; ++i)
        emitFaceEdges(mesh, i);
    glEnd();
}

void drawFaceWireShaded(const Mesh& mesh, int32_t count, const float* faceColours) {
    if (switches.vertexArrays && count > 0) {
        // Six line ends a face, each with its position and its face's colour.
        GLfloat* out = floatScratch(36 * static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const MeshFace& f = mesh.faces[i];
            const int32_t ends[6] = {f.vert0, f.vert1, f.vert1, f.vert2, f.vert2, f.vert0};
            for (int k = 0; k < 6; ++k) {
                GLfloat* v = out + 36 * i + 6 * k;
                const Vec3& p = mesh.vertices[ends[k]];
                v[0] = faceColours[3 * i];
                v[1] = faceColours[3 * i + 1];
                v[2] = faceColours[3 * i + 2];
                v[3] = p.x;
                v[4] = p.y;
                v[5] = p.z;
            }
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), out);
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), out + 3);
        glDrawArrays(GL_LINES, 0, 6 * count);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        // Immediate mode leaves the last face's colour current (see
        // leaveLastCorner).
        glColor3f(faceColours[3 * (count - 1)], faceColours[3 * (count - 1) + 1], faceColours[3 * (count - 1) + 2]);
        return;
    }
    glBegin(GL_LINES);
    for (int32_t i = 0; i < count; ++i) {
        glColor3f(faceColours[3 * i], faceColours[3 * i + 1], faceColours[3 * i + 2]);
        emitFaceEdges(mesh, i);
    }
    glEnd();
}

void drawMeshLit(const Mesh& mesh) {
    if (switches.vertexArrays && mesh.faceCount > 0) {
        const GLuint* indices = triangleIndices(mesh);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vec3), mesh.vertices);
        glNormalPointer(GL_FLOAT, sizeof(Vec3), mesh.normals);
        drawIndexed(GL_TRIANGLES, 3 * mesh.faceCount, indices);
        leaveLastCorner(mesh, false);
        return;
    }
    glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        const MeshFace& f = mesh.faces[i];
        litCorner(mesh, f.vert0);
        litCorner(mesh, f.vert1);
        litCorner(mesh, f.vert2);
    }
    glEnd();
}

void drawMeshNormalTextured(const Mesh& mesh) {
    if (switches.vertexArrays && mesh.faceCount > 0) {
        const GLuint* indices = triangleIndices(mesh);
        GLfloat* coords = floatScratch(2 * static_cast<size_t>(mesh.vertexCount));
        for (int32_t v = 0; v < mesh.vertexCount; ++v) {
            coords[2 * v] = mesh.normals[v].x + 0.5f;
            coords[2 * v + 1] = mesh.normals[v].y + 0.5f;
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vec3), mesh.vertices);
        glNormalPointer(GL_FLOAT, sizeof(Vec3), mesh.normals);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        drawIndexed(GL_TRIANGLES, 3 * mesh.faceCount, indices);
        leaveLastCorner(mesh, true);
        return;
    }
    glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        const MeshFace& f = mesh.faces[i];
        normalTexturedCorner(mesh, f.vert0);
        normalTexturedCorner(mesh, f.vert1);
        normalTexturedCorner(mesh, f.vert2);
    }
    glEnd();
}

void drawMeshChrome(const Mesh& mesh, float red, float green, float blue) {
    // Pass 1: the map laid on by the object-space normals, tinted.
    glColor3f(red, green, blue);
    drawMeshNormalTextured(mesh);
    // Pass 2: the sphere-mapped reflection on the depths pass 1 left nearest,
    // mixed in by the texture's own alpha.
    glDepthFunc(GL_EQUAL);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawMeshLit(mesh);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDepthFunc(GL_LEQUAL);
}

// ---- Projection and head-up display ------------------------------------------

void projectVertices(const Mesh& mesh) {
    int32_t count = mesh.vertexCount < screenPointCount ? mesh.vertexCount : screenPointCount;
    for (int32_t i = 0; i < count; ++i) {
        const Vec3& p = mesh.vertices[i];
        glRasterPos3f(p.x, p.y, p.z);
        glGetFloatv(GL_CURRENT_RASTER_POSITION, &sceneState().screenPoints[i].x);
    }
}

void projectPoint(float x, float y, float z) {
    glRasterPos3f(x, y, z);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, &sceneState().screenPoints[0].x);
}

float screenX(float x) { return static_cast<float>(static_cast<double>(x) / 400.0 - 1.0); }
float screenY(float y) { return static_cast<float>(static_cast<double>(y) / 300.0 - 1.0); }

void drawSprite(float x, float y, float h) {
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x - h, y - h);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x + h, y - h);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x + h, y + h);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x - h, y + h);
}

// ---- Text effects -----------------------------------------------------------------

namespace {
// The quads drawText would send for one line in cell mode, appended to out as
// colour (3), texture coordinate (2) and position (2) per corner; the same
// float arithmetic as the font's own glyph placement.
size_t appendCellText(GLfloat* out, const char* text, float column, float row, const GLfloat colour[3]) {
    size_t n = 0;
    for (int k = 0; text[k]; ++k) {
        int g = static_cast<uint8_t>(text[k]) - 32;
        if (g < 0 || g > 95)
            g = 0;
        float x = column + static_cast<float>(k - 1);
        float left = x * 0.01f - 1.0f;
        float top = 1.0f - row * 0.02f;
        float s0 = static_cast<float>(g % 16) * 0.0625f;
        float t0 = static_cast<float>(g / 16) * 0.09375f;
        const GLfloat corners[4][4] = {
            {s0, t0, left, top},
            {s0 + 0.0625f, t0, left + 0.01f, top},
            {s0 + 0.0625f, t0 + 0.09375f, left + 0.01f, top - 0.02f},
            {s0, t0 + 0.09375f, left, top - 0.02f},
        };
        for (const auto& c : corners) {
            GLfloat* v = out + 7 * n++;
            v[0] = colour[0];
            v[1] = colour[1];
            v[2] = colour[2];
            v[3] = c[0];
            v[4] = c[1];
            v[5] = c[2];
            v[6] = c[3];
        }
    }
    return n;
}
} // namespace

void drawDigitGrid(const char* format, float divisor) {
    constexpr int rows = 91;
    constexpr int blocks = 13;
    // Room for 32 characters a block: four numbers below 1000 and the format's
    // own text; longer lines are cut there.
    constexpr size_t blockCorners = 4 * 32;
    GLfloat* out = switches.vertexArrays ? floatScratch(7 * blockCorners * rows * blocks) : nullptr;
    size_t corners = 0;
    for (int row = 0; row < rows; ++row) {
        for (int block = 0; block < blocks; ++block) {
            float g = static_cast<float>(randomBelow(1000)) / divisor;
            GLfloat grey[3] = {g + 0.1f, g + 0.1f, g + 0.1f};
            int32_t a = randomBelow(1000);
            int32_t b = randomBelow(1000);
            int32_t c = randomBelow(1000);
            int32_t d = randomBelow(1000);
            // The value drawn last is printed first.
            std::snprintf(scratchBuffers().text, textScratchSize, format, d, c, b, a);
            float column = static_cast<float>(16 * block + 1);
            if (out) {
                scratchBuffers().text[blockCorners / 4] = '\0';
                corners += appendCellText(out + 7 * corners, scratchBuffers().text, column, static_cast<float>(row), grey);
            } else {
                glColor3f(grey[0], grey[1], grey[2]);
                drawText(scratchBuffers().text, false, column, static_cast<float>(row));
            }
        }
    }
    if (out && corners > 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glColorPointer(3, GL_FLOAT, 7 * sizeof(GLfloat), out);
        glTexCoordPointer(2, GL_FLOAT, 7 * sizeof(GLfloat), out + 3);
        glVertexPointer(2, GL_FLOAT, 7 * sizeof(GLfloat), out + 5);
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(corners));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        // The colour and texture coordinate of the last corner, as the
        // font's own quads leave them (see leaveLastCorner).
        const GLfloat* last = out + 7 * (corners - 1);
        glColor3f(last[0], last[1], last[2]);
        glTexCoord2f(last[3], last[4]);
    }
}

void drawProgressLine(const char* format, double s) {
    std::snprintf(scratchBuffers().text, textScratchSize, format, s / 138.0);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawText(scratchBuffers().text, false, 173.0f, 9.0f);
}

// ---- Music -------------------------------------------------------------------------

int32_t spinKick(float level) { return nearestInt(static_cast<float>(32.0 * static_cast<double>(level))); }

float pulseRewind(float base, float depth, float level) {
    return static_cast<float>(static_cast<double>(base) - static_cast<double>(depth) * static_cast<double>(level));
}

// ---- Layer lists ---------------------------------------------------------------------

// Bar rows: layout y 0 +- 64 and 768 +- 64 of 768 are screen rows below 50
// and from 550 up; pixel centres lie half a row inside those edges.
void hideLetterboxRows() {
    if (!switches.skipsHiddenRows)
        return;
    glScissor(0, 50, 800, 500);
    glEnable(GL_SCISSOR_TEST);
}

void drawLetterbox() {
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, 800, 600);
    drawSceneList(5, 0.0f);
}

void drawSceneList(int number, float time) {
    if (switches.listHook)
        switches.listHook(number, time);
    if (number >= 1 && number <= layerListCount)
        drawLayerList(showLayerLists().lists[number], time);
}
