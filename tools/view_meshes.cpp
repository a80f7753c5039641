// Renders the seven start-up meshes off-screen, one PNG each:
//   view_meshes [dir]   (dir defaults to ./mesh-views)
// Each picture holds four views (front from +y with z up as the scenes look,
// side from +x, top from +z, and a three-quarter view), lit from three sides.
// Mesh 7 is displaced by a plasma-like stand-in for texture entry 0.
// mesh4-buildup.png shows the structure's faces in array order, as the
// build-up scene reveals them.
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "geometry/mesh_set.h"
#include "platform/display/display.h"
#include "scenes/scene_kit.h"
#include "support/gl_test.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Smooth colour waves, bright and dark, in the texture store's layout.
std::vector<uint8_t> standInPlasma() {
    std::vector<uint8_t> pixels(512 * 512 * 4);
    for (int row = 0; row < 512; ++row)
        for (int column = 0; column < 512; ++column) {
            double v = std::sin(row / 23.0) + std::sin(column / 31.0) + std::sin((row + column) / 41.0);
            uint8_t* p = &pixels[(row * 512 + column) * 4];
            p[0] = static_cast<uint8_t>(127.5 + 42 * v);
            p[1] = static_cast<uint8_t>(127.5 + 42 * std::sin(v * 2.0));
            p[2] = static_cast<uint8_t>(127.5 + 42 * std::cos(v));
            p[3] = 255;
        }
    return pixels;
}

void setLights() {
    // Key light warm from the upper left front, fill cool from the right,
    // rim from behind; positions in eye space (the modelview is identity).
    const GLfloat positions[3][4] = {{-0.6f, 0.7f, 0.8f, 0}, {0.9f, -0.1f, 0.5f, 0}, {0.0f, 0.4f, -1.0f, 0}};
    const GLfloat colours[3][4] = {{0.9f, 0.8f, 0.7f, 1}, {0.35f, 0.45f, 0.6f, 1}, {0.5f, 0.5f, 0.5f, 1}};
    const GLfloat ambient[4] = {0.12f, 0.12f, 0.14f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    for (int i = 0; i < 3; ++i) {
        glEnable(GL_LIGHT0 + i);
        glLightfv(GL_LIGHT0 + i, GL_POSITION, positions[i]);
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, colours[i]);
    }
}

void drawMesh(const Mesh& mesh) {
    // The show's normals point inward (the normal pass weighs by minus the
    // corner angle); turn them for a picture lit from outside.
    glBegin(GL_TRIANGLES);
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
        const MeshFace& face = mesh.faces[f];
        for (int32_t v : {face.vert0, face.vert1, face.vert2}) {
            Vec3 n = mesh.normals[v], p = mesh.vertices[v];
            glNormal3f(-n.x, -n.y, -n.z);
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
}

void drawView(const Mesh& mesh, float radius, int x, int y, int w, int h, Vec3 eye, Vec3 up) {
    glViewport(x, y, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    applyPerspective(30.0, static_cast<double>(w) / h, radius * 0.1, radius * 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setLights();
    double distance = radius / std::sin(15.0 * 3.14159265 / 180.0) * 1.05;
    double length = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
    applyLookAt(eye.x / length * distance, eye.y / length * distance, eye.z / length * distance, 0, 0, 0, up.x, up.y,
                up.z);
    drawMesh(mesh);
}

// Mesh 4 as the build-up scene shows it: the first part of its faces in
// wireframe, seen from (0, 707, 0) with z up, at four stages.
void drawBuildUp(const Mesh& mesh) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    const double stages[4] = {0.1, 0.35, 0.65, 1.0};
    for (int k = 0; k < 4; ++k) {
        glViewport((k & 1) * 400, (k & 2) ? 0 : 300, 400, 300);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        applyPerspective(54, 4.0 / 3.0, 0.1, 2200);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        applyLookAt(0, 707, 0, 0, 0, 0, 0, 0, 1);
        glRotatef(-30, 0, 0, 1);
        int32_t n = static_cast<int32_t>(stages[k] * mesh.faceCount);
        glBegin(GL_LINES);
        for (int32_t i = 0; i < n; ++i) {
            float c = static_cast<float>(std::pow(static_cast<double>(i) / n, 5) / 2);
            glColor3f(c + 0.5f, c + 0.5f, c + 0.6f);
            const MeshFace& f = mesh.faces[i];
            const int32_t corners[4] = {f.vert0, f.vert1, f.vert2, f.vert0};
            for (int e = 0; e < 3; ++e) {
                Vec3 a = mesh.vertices[corners[e]], b = mesh.vertices[corners[e + 1]];
                glVertex3f(a.x, a.y, a.z);
                glVertex3f(b.x, b.y, b.z);
            }
        }
        glEnd();
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "mesh-views";
    std::filesystem::create_directories(dir);
    seedRandom(54);
    std::vector<uint8_t> plasma = standInPlasma();
    // Built before the display opens, so the progress steps draw nothing.
    for (int number = 1; number <= startupMeshCount; ++number)
        runMeshRecipe(number, startupMesh(number), number == 7 ? plasma.data() : nullptr, showMeshPasses);
    useHeadlessDisplay();
    if (!displayIsOpen())
        return 1;
    for (int number = 1; number <= startupMeshCount; ++number) {
        const Mesh& mesh = startupMesh(number);
        float radius = 0;
        for (int32_t i = 0; i < mesh.vertexCount; ++i)
            radius = std::fmax(radius, vecLength(mesh.vertices[i]));
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_NORMALIZE);
        glDisable(GL_TEXTURE_2D);
        glShadeModel(GL_SMOOTH);
        drawView(mesh, radius, 0, 300, 400, 300, {0, 1, 0}, {0, 0, 1});     // front
        drawView(mesh, radius, 400, 300, 400, 300, {1, 0, 0}, {0, 0, 1});   // side
        drawView(mesh, radius, 0, 0, 400, 300, {0, 0, 1}, {0, 1, 0});       // top
        drawView(mesh, radius, 400, 0, 400, 300, {0.8f, 1, 0.6f}, {0, 0, 1}); // three-quarter
        std::string path = dir + "/mesh" + std::to_string(number) + ".png";
        if (!writeScreenPng(path)) {
            std::fprintf(stderr, "view_meshes: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %d vertices, %d faces, %d edges\n", path.c_str(), mesh.vertexCount, mesh.faceCount,
                    mesh.edgeCount);
    }
    drawBuildUp(startupMesh(4));
    std::string path = dir + "/mesh4-buildup.png";
    if (!writeScreenPng(path))
        return 1;
    std::printf("%s: the structure's faces in array order\n", path.c_str());
    return 0;
}
