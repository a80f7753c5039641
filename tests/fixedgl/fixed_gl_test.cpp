// The fixed-function layer against OpenGL 1.1 on the same renderer, where a
// frame would hide a fault: the same show code runs twice on the 1.1 context,
// once with its calls on the 1.1 pipeline and once on the layer's processor
// side (glRoute switched by hand: matrices, raster positions and the vertex
// stage need no ES context), and what glGetFloatv reports is compared bit
// for bit. The programs are compared by what they draw on an ES 3 context
// against what 1.1 draws.
#include "fixedgl/fixed_gl.h"
#include "scenes/scene_kit.h"
#include "platform/display/display.h"
#include "support/gl_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
struct Route {
    explicit Route(bool layer) { glRoute.layer = layer; }
    ~Route() { glRoute.layer = false; }
};

void matricesOf(bool layer, const std::function<void()>& calls, float modelView[16], float projection[16]) {
    Route route(layer);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    calls();
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
}

std::string firstDifference(const float* a, const float* b, int n) {
    for (int i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return "element " + std::to_string(i) + ": 1.1 " + std::to_string(a[i]) + ", layer " +
                   std::to_string(b[i]);
    return "";
}

struct MatrixCase {
    const char* name;
    std::function<void()> calls;
};

// The show's own sequences: every camera, the layer set-up, the spins.
const MatrixCase matrixCases[] = {
    {"scene 3 camera and spin",
     [] {
         setSceneCamera(54.0, 1200.0, 0.0, 303.0, 0.0);
         glRotatef(spinDegrees(34000, 40.0), 0.0f, 0.0f, 1.0f);
     }},
    {"scene 4 camera, two spins",
     [] {
         setSceneCamera(54.0, 1200.0, 0.0, 256.0, 0.0);
         glRotatef(ledSpinDegrees(48000, 1234, 40.0), 0.0f, 0.0f, 1.0f);
         glRotatef(ledSpinDegrees(48000, -77, 30.0), 1.0f, 0.0f, 0.0f);
     }},
    {"scene 2 camera, x and y spins",
     [] {
         setSceneCamera(45.0, 1200.0, 80.0, 80.0, 80.0);
         glRotatef(spinDegrees(20000, 100.0), 1.0f, 0.0f, 0.0f);
         glRotatef(spinDegrees(20000, 100.0), 0.0f, 1.0f, 0.0f);
     }},
    {"scene 6 path camera",
     [] {
         glMatrixMode(GL_PROJECTION);
         applyPerspective(30.0, 1.3333333333333333, 0.1, 2200.0);
         glMatrixMode(GL_MODELVIEW);
         applyLookAt(123.25, -311.5, 47.125, 3.5, -2.25, 9.0, 0.0, 0.0, 1.0);
     }},
    {"scene 7 reverse spin",
     [] {
         setSceneCamera(90.0, 2200.0, 0.0, 3.0, 0.0);
         glRotatef(reverseSpinDegrees(103000, 40.0), 0.0f, 0.0f, 1.0f);
     }},
    {"layer: ortho, translate, rotate",
     [] {
         glMatrixMode(GL_PROJECTION);
         gluOrtho2D(0, 1024, 0, 768);
         glMatrixMode(GL_MODELVIEW);
         glTranslatef(512.3f, 383.7f, 0.0f);
         glRotatef(-17.25f, 0.0f, 0.0f, 1.0f);
     }},
    {"rotation about a slanted axis", [] { glRotatef(33.0f, 1.0f, 2.0f, -0.5f); }},
    {"negative axes", [] {
         glRotatef(12.5f, 0.0f, 0.0f, -1.0f);
         glRotatef(40.0f, 0.0f, -1.0f, 0.0f);
         glRotatef(-71.0f, -1.0f, 0.0f, 0.0f);
     }},
};

class FixedGl : public ::testing::Test {
protected:
    void SetUp() override {
        useHeadlessDisplayOn(false);
        glViewport(0, 0, 800, 600);
    }
};

TEST_F(FixedGl, MatricesAreThoseOfOpenGl11) {
    for (const MatrixCase& c : matrixCases) {
        float glModelView[16], glProjection[16], modelView[16], projection[16];
        matricesOf(false, c.calls, glModelView, glProjection);
        matricesOf(true, c.calls, modelView, projection);
        EXPECT_EQ(firstDifference(glModelView, modelView, 16), "") << c.name << ", model-view";
        EXPECT_EQ(firstDifference(glProjection, projection, 16), "") << c.name << ", projection";
    }
}

// The raster positions scene 3 prints: every vertex of a ring of points
// through its camera and spin, x, y, depth and w as 1.1 reports them.
TEST_F(FixedGl, RasterPositionsAreThoseOfOpenGl11) {
    for (uint32_t t : {27600u, 34000u, 41399u}) {
        for (int i = 0; i < 64; ++i) {
            const float a = static_cast<float>(i) * 0.3f;
            const float p[3] = {150.0f * std::cos(a), 90.0f * std::sin(a), static_cast<float>(i - 32) * 3.5f};
            float expected[4], got[4];
            for (bool layer : {false, true}) {
                Route route(layer);
                setSceneCamera(54.0, 1200.0, 0.0, 303.0, 0.0);
                glRotatef(spinDegrees(t, 40.0), 0.0f, 0.0f, 1.0f);
                glRasterPos3f(p[0], p[1], p[2]);
                glGetFloatv(GL_CURRENT_RASTER_POSITION, layer ? got : expected);
            }
            EXPECT_EQ(firstDifference(expected, got, 4), "") << "t " << t << ", point " << i;
        }
    }
}

// A point outside the view leaves the raster position where it was.
TEST_F(FixedGl, ClippedRasterPositionStays) {
    float expected[4], got[4];
    for (bool layer : {false, true}) {
        Route route(layer);
        setSceneCamera(54.0, 1200.0, 0.0, 303.0, 0.0);
        glRasterPos3f(10.0f, 0.0f, 5.0f);
        glRasterPos3f(0.0f, 5000.0f, 0.0f); // behind the far plane
        glGetFloatv(GL_CURRENT_RASTER_POSITION, layer ? got : expected);
    }
    EXPECT_EQ(firstDifference(expected, got, 4), "");
}

// The programs themselves against 1.1: the same lit, textured and
// sphere-mapped sphere drawn through the show's calls on a 1.1 context and
// through the layer on an ES 3 context of the same renderer, once per
// program of the family, and the frames compared pixel by pixel. The
// texture's texels are their own coordinates (red s, green t), so a texture
// coordinate that strays shows as a colour that does; the light (scene 3's,
// moved to where the visible side has a terminator) and normals a little off
// unit length, as the show's meshes have them, exercise every term.
struct ProgramCase {
    const char* program; // the layer's name for the program the draw must use
    bool lighting, texture, sphereMap, coloursVary;
};
// clang-format off
const ProgramCase programCases[] = {
    // program                      lighting texture sphereMap coloursVary
    {"plain",                       false,   false,  false,    true},
    {"lit",                         true,    false,  false,    true},
    {"textured",                    false,   true,   false,    true},
    {"lit textured",                true,    true,   false,    true},
    {"sphere-mapped",               false,   true,   true,     true},
    {"lit sphere-mapped",           true,    true,   true,     true},
    {"plain, one colour",           false,   false,  false,    false},
    {"textured, one colour",        false,   true,   false,    false},
    {"sphere-mapped, one colour",   false,   true,   true,     false},
};
// clang-format on

GLuint coordinateTexture() {
    std::vector<uint8_t> texels(256 * 256 * 4);
    for (int t = 0; t < 256; ++t)
        for (int s = 0; s < 256; ++s) {
            uint8_t* p = &texels[4 * (256 * t + s)];
            p[0] = static_cast<uint8_t>(s);
            p[1] = static_cast<uint8_t>(t);
            p[2] = 96;
            p[3] = 255;
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Clamped, not repeated: a coordinate off by a whole unit shows too.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return name;
}

// A sphere of radius 100 about the origin, 32 x 16 quads as triangles, seen
// through scene 3's camera and spin.
void drawSphere(const ProgramCase& c) {
    const GLfloat lightPosition[4] = {-200.0f, 400.0f, 150.0f, 1.0f};
    const GLfloat lightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat lightDiffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const GLfloat lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glViewport(0, 0, 800, 600);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glLightfv(GL_LIGHT1, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, lightSpecular);
    setSceneCamera(54.0, 1200.0, 0.0, 303.0, 0.0);
    glLightfv(GL_LIGHT1, GL_POSITION, lightPosition);
    glRotatef(spinDegrees(34000, 40.0), 0.0f, 0.0f, 1.0f);
    c.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    c.texture ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    c.sphereMap ? glEnable(GL_TEXTURE_GEN_S) : glDisable(GL_TEXTURE_GEN_S);
    c.sphereMap ? glEnable(GL_TEXTURE_GEN_T) : glDisable(GL_TEXTURE_GEN_T);
    constexpr int columns = 32, rows = 16;
    auto vertex = [&](int i, int j) {
        const float a = static_cast<float>(i) * 2.0f * 3.14159265f / columns;
        const float b = static_cast<float>(j) * 3.14159265f / rows;
        const float n[3] = {std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), std::cos(b)};
        const float length = 0.9f + 0.2f * static_cast<float>((i * 7 + j * 3) % 11) / 10.0f;
        glNormal3f(n[0] * length, n[1] * length, n[2] * length);
        if (c.coloursVary)
            glColor4f(0.5f + 0.5f * n[0], 0.5f + 0.5f * n[1], 0.5f + 0.5f * n[2], 1.0f);
        else
            glColor4f(0.8f, 0.6f, 0.4f, 1.0f); // whole steps: 204, 153, 102
        glTexCoord2f(static_cast<float>(i) / columns, static_cast<float>(j) / rows);
        glVertex3f(100.0f * n[0], 100.0f * n[1], 100.0f * n[2]);
    };
    glBegin(GL_TRIANGLES);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1);
            vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1);
        }
    glEnd();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(FixedGl, EveryProgramDrawsAsOpenGl11) {
    constexpr int programs = sizeof programCases / sizeof programCases[0];
    std::vector<Rgba> frames[2][programs];
    std::string used[programs];
    for (bool es : {false, true}) {
        useHeadlessDisplayOn(es);
        const GLuint texture = coordinateTexture();
        for (int k = 0; k < programs; ++k) {
            drawSphere(programCases[k]);
            frames[es][k] = readScreen();
            if (es)
                used[k] = fixedGlLastProgram();
        }
        glDeleteTextures(1, &texture);
    }
    useHeadlessDisplayOn(false);
    for (int k = 0; k < programs; ++k) {
        const ProgramCase& c = programCases[k];
        EXPECT_EQ(used[k], c.program) << "the layer drew case " << k << " with another program";
        int covered = 0, differing = 0, overTwo = 0, most = 0;
        for (size_t i = 0; i < frames[0][k].size(); ++i) {
            const Rgba a = frames[0][k][i], b = frames[1][k][i];
            covered += a.r || a.g || a.b;
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            differing += d > 0;
            overTwo += d > 2;
            most = std::max(most, d);
        }
        // Measured: all nine frames are 1.1's, pixel for pixel; a sign flipped in
        // a shader makes some 130 000 of the 131 980 drawn pixels differ.
        EXPECT_GT(covered, 50000) << c.program << ": 1.1 drew too little of the sphere";
        EXPECT_LE(overTwo, 8) << c.program << ": " << differing << " pixels differ, " << overTwo
                              << " by more than 2, at most by " << most;
        if (overTwo > 8) {
            const std::string stem = std::string("program_") + std::to_string(k);
            writePng(artefactPath(stem + "_gl11.png"), reinterpret_cast<const uint8_t*>(frames[0][k].data()), 800, 600);
            writePng(artefactPath(stem + "_es3.png"), reinterpret_cast<const uint8_t*>(frames[1][k].data()), 800, 600);
        }
        std::printf("%-26s %6d pixels drawn, %5d differ, %3d by more than 2, at most by %d\n", c.program, covered,
                    differing, overTwo, most);
    }
}

// A program that does not build fails the layer's start with one line that
// names it, and the calls stay on 1.1 (here the vertex shader of the lit
// sphere-mapped program is handed a source with an unknown name).
PFNGLSHADERSOURCEPROC realShaderSource = nullptr;
void APIENTRY brokenShaderSource(GLuint shader, GLsizei count, const GLchar* const* text, const GLint* lengths) {
    std::string source;
    for (GLsizei i = 0; i < count; ++i)
        source += text[i];
    const bool target = source.find("#define LIGHTING") != std::string::npos &&
                        source.find("#define SPHERE_MAP") != std::string::npos &&
                        source.find("gl_Position") != std::string::npos;
    if (!target) {
        realShaderSource(shader, count, text, lengths);
        return;
    }
    const char* broken = "#version 300 es\nvoid main() { gl_Position = noSuchName; }\n";
    realShaderSource(shader, 1, &broken, nullptr);
}
void* lookupWithBrokenShader(const char* name) {
    if (std::strcmp(name, "glShaderSource") == 0)
        return reinterpret_cast<void*>(&brokenShaderSource);
    return glProcAddress(name);
}

TEST_F(FixedGl, AProgramThatDoesNotBuildFailsTheStart) {
    useHeadlessDisplayOn(true);
    realShaderSource = reinterpret_cast<PFNGLSHADERSOURCEPROC>(glProcAddress("glShaderSource"));
    ASSERT_NE(realShaderSource, nullptr);
    const char* error = "";
    EXPECT_FALSE(startFixedGl(lookupWithBrokenShader, &error));
    const std::string said = error;
    const std::string prefix = "the lit sphere-mapped program does not build: ";
    EXPECT_EQ(said.substr(0, prefix.size()), prefix) << said;
    EXPECT_GT(said.size(), prefix.size()) << "no reason given";
    EXPECT_EQ(said.find('\n'), std::string::npos) << "more than one line: " << said;
    EXPECT_FALSE(fixedGlRunning());
    EXPECT_FALSE(glRoute.layer);
    // Started again with the context's own calls, the layer runs.
    EXPECT_TRUE(startFixedGl(glProcAddress, &error)) << error;
    EXPECT_TRUE(glRoute.layer);
    useHeadlessDisplayOn(false);
}

// After an array draw the current colour, normal and texture coordinate are
// those set before it, on 1.1 as on the layer (the show sets the last
// corner's values itself after each array draw), and the draw itself gives
// the same pixels.
TEST_F(FixedGl, ArrayDrawsLeaveTheCurrentValues) {
    const float positions[] = {0, 0, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0};
    const float normals[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float colours[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float coords[] = {0.25f, 0.5f, 0.75f, 1, 0.125f, 0.375f};
    const GLuint indices[] = {0, 1, 2};
    auto draw = [&] {
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        glNormal3f(0.5f, 0.25f, 0.125f);
        glTexCoord2f(0.7f, 0.9f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, positions);
        glNormalPointer(GL_FLOAT, 0, normals);
        glColorPointer(3, GL_FLOAT, 0, colours);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, indices);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    };
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f}, normal[3] = {0.5f, 0.25f, 0.125f}, coord[2] = {0.7f, 0.9f};
    std::vector<Rgba> frames[2];
    for (bool es : {false, true}) {
        useHeadlessDisplayOn(es);
        glViewport(0, 0, 800, 600);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        float c[4], n[3], t[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        glGetFloatv(GL_CURRENT_NORMAL, n);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, t);
        const char* path = es ? "layer" : "1.1";
        EXPECT_EQ(firstDifference(colour, c, 4), "") << path << " colour";
        EXPECT_EQ(firstDifference(normal, n, 3), "") << path << " normal";
        EXPECT_EQ(firstDifference(coord, t, 2), "") << path << " texture coordinate";
        frames[es] = readScreen();
    }
    useHeadlessDisplayOn(false);
    EXPECT_TRUE(frames[0] == frames[1]) << "the array draw's pixels differ";
}
} // namespace

namespace {
// Triangles from client arrays whose bytes change in place between draws
// (the same pointers and sizes, as the show's scratch arrays), drawn again
// unchanged under another matrix (the kept buffer, no upload), interleaved
// (colour and position in one record), with indices changed in place, and
// more arrays than the layer keeps, each drawn twice: the layer's frame
// must be 1.1's, pixel for pixel.
void drawKeptArrays(std::vector<uint64_t>& uploadsOfRedraws) {
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 800, 0, 600);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Colour r, g, b, then position x, y, z: three corners.
    float records[18];
    auto triangle = [&](float x, float y, float r, float g, float b) {
        const float corners[3][2] = {{0, 0}, {40, 0}, {0, 40}};
        for (int k = 0; k < 3; ++k) {
            float* v = records + 6 * k;
            v[0] = r, v[1] = g, v[2] = b;
            v[3] = x + corners[k][0], v[4] = y + corners[k][1], v[5] = 0;
        }
    };
    GLuint indices[3] = {0, 1, 2};
    auto draw = [&] {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 6 * sizeof(float), records);
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), records + 3);
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, indices);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    };
    auto uploads = [] { return fixedGlRunning() ? fixedGlCounters().uploads : 0; };
    triangle(10, 10, 1, 0, 0);
    draw();
    triangle(60, 10, 0, 1, 0); // the same memory, other bytes
    draw();
    glTranslatef(0, 60, 0); // the same bytes again, elsewhere
    uint64_t before = uploads();
    draw();
    uploadsOfRedraws.push_back(uploads() - before);
    glLoadIdentity();
    indices[0] = 2, indices[2] = 0; // the other winding: the same triangle
    triangle(110, 10, 0, 0, 1);
    draw();
    indices[1] = 0; // a triangle of two corners: nothing drawn, on 1.1 as here
    draw();
    indices[1] = 1;
    // Forty arrays of their own, each drawn twice: the second round finds
    // the first ones given up.
    std::vector<float> many(40 * 18);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i) {
            float* r = many.data() + 18 * i;
            if (round == 0) {
                triangle(10 + 45 * static_cast<float>(i % 16), 200 + 45 * static_cast<float>(i / 16),
                         static_cast<float>(i % 5) / 4, static_cast<float>(i % 3) / 2, static_cast<float>(i % 2));
                std::memcpy(r, records, sizeof records);
            } else {
                glTranslatef(0, 150, 0);
            }
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(3, GL_FLOAT, 6 * sizeof(float), r);
            glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), r + 3);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            glLoadIdentity();
        }
}
} // namespace

TEST_F(FixedGl, KeptArraysFollowTheirBytes) {
    std::vector<Rgba> frames[2];
    std::vector<uint64_t> uploadsOfRedraws;
    for (bool es : {false, true}) {
        useHeadlessDisplayOn(es);
        drawKeptArrays(uploadsOfRedraws);
        frames[es] = readScreen();
    }
    useHeadlessDisplayOn(false);
    ASSERT_EQ(uploadsOfRedraws.size(), 2u);
    EXPECT_EQ(uploadsOfRedraws[1], 0u) << "the layer uploaded bytes it held already";
    int drawn = 0, differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) {
        drawn += frames[0][i].r || frames[0][i].g || frames[0][i].b;
        differing += !(frames[0][i] == frames[1][i]);
    }
    EXPECT_GT(drawn, 60 * 800); // 84 triangles of 820 pixels, some on black
    EXPECT_EQ(differing, 0) << "the layer's frame differs from 1.1's in " << differing << " pixels";
    if (differing) {
        writePng(artefactPath("kept_arrays_gl11.png"), reinterpret_cast<const uint8_t*>(frames[0].data()), 800, 600);
        writePng(artefactPath("kept_arrays_es3.png"), reinterpret_cast<const uint8_t*>(frames[1].data()), 800, 600);
    }
}
