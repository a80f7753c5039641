// Window 9 (138000 ... 151800 ms): the approach to mirrored mesh 6 over the
// dim copies of its capture (list 10), outlined by a faint additive wireframe
// from a camera one unit nearer, and the quotation lines (list 12).
#include "bitmap_font/bitmap_font.h"
#include "core/counters.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "scenes/09_mirror_approach.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"


namespace {
constexpr uint32_t mirrorStart = sceneWindows[8].from;

void sphereMapping(bool on) {
    if (on) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

void mirrorCamera(float distance, float angle) {
    setSceneCamera(54.0, 1200.0, 0.0, distance, 0.0);
    glEnable(GL_DEPTH_TEST);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
}

// The outline's own edge order: vert0-vert1, vert1-vert2, vert0-vert2.
void drawOutline(const Mesh& mesh) {
    glBegin(GL_LINES);
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
        const MeshFace& face = mesh.faces[f];
        const Vec3& a = mesh.vertices[face.vert0];
        const Vec3& b = mesh.vertices[face.vert1];
        const Vec3& c = mesh.vertices[face.vert2];
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glVertex3f(b.x, b.y, b.z);
        glVertex3f(c.x, c.y, c.z);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

} // namespace

void drawMirrorApproach() {
    ++benchmark().counts[9];
    const uint32_t s = showClock().demoTime - mirrorStart;
    const float distance = mirrorDistance(s);
    const float angle = mirrorAngle(s);
    const Mesh& mesh = sceneMesh(6);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);

    // Low-resolution pass: the sphere-mapped mesh mixed by the map's alpha.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, 512, 512);
    mirrorCamera(distance, angle);
    glEnable(GL_TEXTURE_2D);
    sphereMapping(true);
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap3);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3f(1.0f, 1.0f, 1.0f);
    drawMeshLit(mesh);
    sphereMapping(false);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);
    captureFrame();

    // Full size: the dim rotated copies, then the mesh drawn opaque.
    glViewport(0, 0, 800, 600);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hideLetterboxRows();
    glDisable(GL_DEPTH_TEST);
    enterOverlay();
    drawSceneList(10, 0.0f);
    glDisable(GL_BLEND);
    mirrorCamera(distance, angle);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap3);
    glDepthFunc(GL_LEQUAL);
    sphereMapping(true);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // blending stays off
    drawMeshLit(mesh);
    sphereMapping(false);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);

    // Outline from one unit nearer, same projection, hidden by the mesh where
    // it lies behind it.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    applyLookAt(0.0, static_cast<double>(distance) - 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_TEXTURE_2D);
    const float g = mirrorOutlineGrey(s);
    glColor3f(g, g, g);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    drawOutline(mesh);

    glDisable(GL_DEPTH_TEST);
    enterOverlay();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    const float tau = layerTime(showClock().demoTime, mirrorStart);
    drawLetterbox();
    drawSceneList(12, tau); // the quotation lines
    drawSceneList(7, tau);

    dimTextStates();
}

float mirrorDistance(uint32_t s) {
    return static_cast<float>(512.0 - static_cast<double>(s) / 55.0);
}

float mirrorAngle(uint32_t s) { return static_cast<float>(static_cast<double>(s) / 20.0 + 220.0); }

float mirrorOutlineGrey(uint32_t s) { return static_cast<float>(static_cast<double>(s) / 138000.0); }
