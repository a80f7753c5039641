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

#include "frame/frame.h"
#include "geometry/mesh_set.h"
#include "layers/layer_lists.h"
#include "text/font.h"
#include "textures/texture_store.h"

#include <GL/gl.h>
#include <GL/glu.h>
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

ScreenPoint screenPoints[screenPointCount] = {};
int32_t spinLeadZ = 0;
int32_t spinLeadX = 0;
SceneTextures sceneTextures = {};

void lookupSceneTextures() {
    sceneTextures.envmap = findTexture("envmap");
    sceneTextures.envmap2 = findTexture("envmap2");
    // No recipe makes these two; their lookups stand right after envmap2's
    // and have always handed its texture back.
    sceneTextures.envmap3 = findTexture("envmap3");
    if (sceneTextures.envmap3 == 0)
        sceneTextures.envmap3 = sceneTextures.envmap2;
    sceneTextures.bumpy = findTexture("bumpy");
    if (sceneTextures.bumpy == 0)
        sceneTextures.bumpy = sceneTextures.envmap2;
}

const Mesh& sceneMesh(int number) { return startupMesh(number); }

// ---- Render-state helpers ------------------------------------------------------

void captureFrame() {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, captureTexture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 512, 512, 0);
}

void setSceneCamera(double fovy, double farPlane, double eyeX, double eyeY, double eyeZ) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovy, 1.3333333333333333, 0.1, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eyeX, eyeY, eyeZ, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
}

void enterOverlay() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// ---- Mesh drawing ---------------------------------------------------------------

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
    glBegin(GL_LINES);
    for (int32_t i = 0; i < mesh.faceCount; ++i)
        emitFaceEdges(mesh, i);
    glEnd();
}

void drawMeshLit(const Mesh& mesh) {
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
        glGetFloatv(GL_CURRENT_RASTER_POSITION, &screenPoints[i].x);
    }
}

void projectPoint(float x, float y, float z) {
    glRasterPos3f(x, y, z);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, &screenPoints[0].x);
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

void drawDigitGrid(const char* format, float divisor) {
    for (int row = 0; row <= 90; ++row) {
        for (int block = 0; block <= 12; ++block) {
            float g = static_cast<float>(randomBelow(1000)) / divisor;
            glColor3f(g + 0.1f, g + 0.1f, g + 0.1f);
            int32_t a = randomBelow(1000);
            int32_t b = randomBelow(1000);
            int32_t c = randomBelow(1000);
            int32_t d = randomBelow(1000);
            // The value drawn last is printed first.
            std::snprintf(textScratch, textScratchSize, format, d, c, b, a);
            drawText(textScratch, false, static_cast<float>(16 * block + 1), static_cast<float>(row));
        }
    }
}

void drawProgressLine(const char* format, double s) {
    std::snprintf(textScratch, textScratchSize, format, s / 138.0);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawText(textScratch, false, 173.0f, 9.0f);
}

// ---- Music -------------------------------------------------------------------------

int32_t spinKick(float level) { return nearestInt(static_cast<float>(32.0 * static_cast<double>(level))); }

float pulseRewind(float base, float depth, float level) {
    return static_cast<float>(static_cast<double>(base) - static_cast<double>(depth) * static_cast<double>(level));
}

// ---- Layer lists ---------------------------------------------------------------------

void (*sceneListHook)(int number, float time) = nullptr;

void drawSceneList(int number, float time) {
    if (sceneListHook)
        sceneListHook(number, time);
    if (number >= 1 && number <= layerListCount)
        drawLayerList(layerLists[number], time);
}
