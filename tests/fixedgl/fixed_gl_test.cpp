// The fixed-function layer against OpenGL 1.1 on the same renderer, where a
// frame would hide a fault: the same show code runs twice on the 1.1 context,
// once with its calls on the 1.1 pipeline and once on the layer's processor
// side (glRoute switched by hand: matrices, raster positions and the vertex
// stage need no ES context), and what glGetFloatv reports is compared bit
// for bit. The vertex stage's lighting and sphere map are compared with the
// colour and texture coordinates 1.1 computes for a raster position.
#include "fixedgl/fixed_gl.h"
#include "scenes/scene_kit.h"
#include "platform/display/display.h"
#include "support/gl_test.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Lighting with scene 3's light and the default material, and the sphere
// map, for a table of normals and positions: the layer's vertex stage
// against what 1.1 draws for a point there (the lit colour of an untextured
// point; the texel a sphere-mapped point picks from a texture whose texels
// are their own coordinates).
TEST_F(FixedGl, LightingAndSphereMapAreThoseOfOpenGl11) {
    const GLfloat lightPosition[4] = {-30.0f, -500.0f, 0.0f, 1.0f};
    const GLfloat lightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat lightDiffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const GLfloat lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    struct Case {
        float position[3];
        float normal[3];
    };
    const Case cases[] = {
        {{10, -40, 5}, {0, -1, 0}},        {{-60, 20, 30}, {0.6f, -0.8f, 0}},
        {{35, 35, -35}, {-0.577f, 0.577f, 0.577f}}, {{0, 80, 0}, {0, 1, 0}}, // facing away: ambient only
        {{5, -90, 12}, {0.1f, -0.99f, 0.05f}},      {{-120, -10, 64}, {-1, 0, 0}},
        {{70, -70, -20}, {0.3f, -0.3f, -0.9f}},     {{1, 2, 3}, {0.25f, 0.5f, 0.8f}}, // not unit length
    };
    // 256 x 256 texels, each (s, t) of its own centre.
    std::vector<uint8_t> texels(256 * 256 * 4);
    for (int t = 0; t < 256; ++t)
        for (int s = 0; s < 256; ++s) {
            uint8_t* p = &texels[4 * (256 * t + s)];
            p[0] = static_cast<uint8_t>(s);
            p[1] = static_cast<uint8_t>(t);
            p[2] = 0;
            p[3] = 255;
        }
    GLuint coordinates = 0;
    glGenTextures(1, &coordinates);
    glBindTexture(GL_TEXTURE_2D, coordinates);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (uint32_t t : {30000u, 38123u}) {
        for (const Case& c : cases) {
            auto setUp = [&] {
                glEnable(GL_LIGHT1);
                glDisable(GL_LIGHT0);
                glLightfv(GL_LIGHT1, GL_AMBIENT, lightAmbient);
                glLightfv(GL_LIGHT1, GL_DIFFUSE, lightDiffuse);
                glLightfv(GL_LIGHT1, GL_SPECULAR, lightSpecular);
                setSceneCamera(54.0, 1200.0, 0.0, 303.0, 0.0);
                glLightfv(GL_LIGHT1, GL_POSITION, lightPosition);
                glRotatef(spinDegrees(t, 40.0), 0.0f, 0.0f, 1.0f);
            };
            setUp();
            glRasterPos3f(c.position[0], c.position[1], c.position[2]);
            float window[4];
            glGetFloatv(GL_CURRENT_RASTER_POSITION, window);
            const int x = static_cast<int>(window[0]), y = displayHeight - 1 - static_cast<int>(window[1]);
            auto drawPoint = [&] {
                glClear(GL_COLOR_BUFFER_BIT);
                glBegin(GL_POINTS);
                glNormal3f(c.normal[0], c.normal[1], c.normal[2]);
                glVertex3f(c.position[0], c.position[1], c.position[2]);
                glEnd();
                return screenPixel(readScreen(), x, y);
            };
            glEnable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            const Rgba lit = drawPoint();
            glDisable(GL_LIGHTING);
            glEnable(GL_TEXTURE_2D);
            glColor4f(1, 1, 1, 1);
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            const Rgba mapped = drawPoint();
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_2D);

            FixedVertexOut out;
            {
                Route route(true);
                setUp();
                out = fixedVertexStage(c.position, c.normal);
            }
            const uint8_t channels[3] = {lit.r, lit.g, lit.b};
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(channels[i], std::lround(out.colour[i] * 255.0f), 1) << "t " << t << ", colour " << i;
            EXPECT_NEAR(mapped.r, std::floor(out.sphere[0] * 256.0f), 1) << "t " << t << ", s";
            EXPECT_NEAR(mapped.g, std::floor(out.sphere[1] * 256.0f), 1) << "t " << t << ", t";
        }
    }
    glDeleteTextures(1, &coordinates);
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
