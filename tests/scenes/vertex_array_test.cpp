// The two drawing shortcuts, vertex arrays in place of the per-vertex
// immediate calls and the rows under the letterbox bars left undrawn, give
// the same pixels as plain immediate drawing: whole frames of windows 2 to 9
// with the real start-up meshes and scene data, and the digit grid, drawn
// both ways and compared byte for byte; and the array draws leave the current
// values the immediate calls leave.
#include "bitmap_font/bitmap_font.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "geometry/mesh_set.h"
#include "layers/layer_lists.h"
#include "music/playback.h"
#include "scenes/06_camera_paths.h"
#include "scenes/07_boot_lines.h"
#include "scenes/08_tunnel_points.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"
#include "show/benchmark.h"
#include "show/startup.h"
#include "show/test_hooks.h"
#include "show/timeline.h"
#include "support/gl_test.h"
#include "textures/texture_store.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A 64 x 64 pattern with changing colour and alpha, mipmapped, so wrong
// texture coordinates or a lost sphere map show.
uint32_t patternTexture(int seed) {
    std::vector<uint8_t> texels(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* t = &texels[4 * (64 * y + x)];
            t[0] = static_cast<uint8_t>(x * 4 + seed);
            t[1] = static_cast<uint8_t>(y * 4);
            t[2] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 200 + 55);
            t[3] = static_cast<uint8_t>(128 + ((x ^ y) & 127));
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return name;
}

uint32_t listTexture = 0;
uint32_t listLookup(const char*) { return listTexture; }

class VertexArrays : public ::testing::Test {
protected:
    void SetUp() override {
        useHeadlessDisplayWithFont();
        static bool ready = false;
        if (!ready) {
            createCaptureTexture();
            listTexture = patternTexture(0);
            sceneState().textures = SceneTextures{patternTexture(30), patternTexture(60), patternTexture(90), 0};
            // The start-up's order, so that the random draws are the show's.
            seedRandom(54);
            buildMeshesAndSceneData();
            std::vector<uint8_t> plasma(512 * 512 * 4);
            for (size_t i = 0; i < plasma.size(); ++i)
                plasma[i] = static_cast<uint8_t>((i * 7) >> 5);
            buildMesh7(plasma.data());
            fillLayerLists(listLookup, textureState().captureTexture);
            ready = true;
        }
        for (float& level : syncLevels())
            level = 0.0f;
    }
    void TearDown() override {
        setSceneVertexArrays(true);
        setSceneSkipsHiddenRows(true);
    }

    // Two frames (the second inherits what the first leaves), then the screen
    // and the capture; with both shortcuts, or plainly.
    static std::vector<Rgba> drawBoth(uint32_t t, bool shortcuts) {
        setSceneVertexArrays(shortcuts);
        setSceneSkipsHiddenRows(shortcuts);
        glDepthFunc(t >= 41400 ? GL_LEQUAL : GL_LESS);
        static const SceneBody bodies[] = {drawTitle, drawWireframe, drawVertexAnalysis, drawKickedChrome, drawStructureBuildUp,
                                           drawCameraFlight, drawBootConsole, drawTunnelFlight, drawMirrorApproach};
        std::vector<Rgba> pixels;
        // Both ways start from the same spin leads.
        sceneState().spinLeadZ = 100;
        sceneState().spinLeadX = -50;
        for (uint32_t frame : {t - 10, t}) {
            seedRandom(1);
            showClock().demoTime = frame;
            bodies[sceneWindowAt(frame) - 1]();
        }
        pixels = readScreen();
        std::vector<Rgba> capture(512 * 512);
        glBindTexture(GL_TEXTURE_2D, textureState().captureTexture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, capture.data());
        pixels.insert(pixels.end(), capture.begin(), capture.end());
        return pixels;
    }
};

size_t differences(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] == b[i] ? 0 : 1;
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

} // namespace

TEST_F(VertexArrays, WholeFramesMatchPlainImmediateDrawing) {
    syncLevels()[5] = 0.4f;
    syncLevels()[8] = 0.5f;
    syncLevels()[10] = 0.7f;
    // Windows 2 to 9; 5 at its start and near its end, as its build-up grows.
    for (uint32_t t : {20700u, 34500u, 48300u, 55200u + 3000u, 55200u + 13000u, 76000u, 103500u, 124200u, 144900u}) {
        std::vector<Rgba> immediate = drawBoth(t, false);
        std::vector<Rgba> arrays = drawBoth(t, true);
        double lit = 0;
        for (size_t i = 0; i < immediate.size(); ++i)
            lit += immediate[i].r + immediate[i].g + immediate[i].b > 0 ? 1 : 0;
        EXPECT_GT(lit, 10000) << "nothing drawn at " << t;
        EXPECT_EQ(differences(immediate, arrays), 0u) << "t " << t;
        if (differences(immediate, arrays) != 0) {
            writeScreenPng(artefactPath("shortcuts_" + std::to_string(t) + ".png"));
            drawBoth(t, false);
            writeScreenPng(artefactPath("plain_" + std::to_string(t) + ".png"));
        }
    }
}

TEST_F(VertexArrays, DigitGridMatchesTheFontsOwnQuads) {
    for (bool arrays : {false, true}) {
        setSceneVertexArrays(arrays);
        glViewport(0, 0, 800, 600);
        glClear(GL_COLOR_BUFFER_BIT);
        enterOverlay();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, fontTexture());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDisable(GL_DEPTH_TEST);
        static std::vector<Rgba> first;
        for (const char* format : {"%3d %3d %3d %3d", "%d%d%d%d"}) {
            seedRandom(3);
            glClear(GL_COLOR_BUFFER_BIT);
            drawDigitGrid(format, 10000.0f);
            GLfloat colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            std::vector<Rgba> screen = readScreen();
            static std::vector<Rgba> reference[2];
            int slot = format[1] == '3' ? 0 : 1;
            if (!arrays) {
                reference[slot] = screen;
            } else {
                EXPECT_EQ(differences(reference[slot], screen), 0u) << format;
            }
            // The last block's grey stays current either way.
            EXPECT_GE(colour[0], 0.1f);
            EXPECT_LE(colour[0], 0.2f);
        }
    }
}

// OpenGL leaves the current value of an attribute whose array was on
// undefined after the draw; the array paths set what the per-vertex calls
// leave (the last corner's), since later immediate drawing inherits it. Each
// draw starts from the same odd current values, so one that is kept where the
// calls would have changed it shows too.
TEST_F(VertexArrays, ArrayDrawsLeaveTheCurrentValuesOfTheImmediateCalls) {
    std::vector<float> shades(3 * 700);
    for (size_t i = 0; i < shades.size(); ++i)
        shades[i] = static_cast<float>(i % 97) / 97.0f;
    struct Case {
        const char* what;
        void (*draw)(const float* shades);
    };
    const Case cases[] = {
        {"lit", [](const float*) { drawMeshLit(sceneMesh(2)); }},
        {"normal textured", [](const float*) { drawMeshNormalTextured(sceneMesh(7)); }},
        {"chrome", [](const float*) { drawMeshChrome(sceneMesh(4), 0.3f, 0.6f, 0.9f); }},
        {"wire", [](const float*) { drawMeshWire(sceneMesh(1)); }},
        {"face shaded wire", [](const float* s) { drawFaceWireShaded(sceneMesh(4), 700, s); }},
        {"digit grid",
         [](const float*) {
             seedRandom(3);
             drawDigitGrid("%3d %3d %3d %3d", 10000.0f);
         }},
    };
    struct Current {
        GLfloat normal[3], texture[4], colour[4];
        bool operator==(const Current&) const = default;
    };
    auto drawn = [&](const Case& c, bool arrays) {
        setSceneVertexArrays(arrays);
        glNormal3f(0.3f, -0.2f, 0.9f);
        glTexCoord2f(0.7f, 0.1f);
        glColor4f(0.25f, 0.5f, 0.75f, 0.6f);
        c.draw(shades.data());
        Current current;
        glGetFloatv(GL_CURRENT_NORMAL, current.normal);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, current.texture);
        glGetFloatv(GL_CURRENT_COLOR, current.colour);
        return current;
    };
    for (const Case& c : cases) {
        Current immediate = drawn(c, false);
        Current arrays = drawn(c, true);
        EXPECT_TRUE(immediate == arrays) << c.what << ": normal " << arrays.normal[0] << " for " << immediate.normal[0]
                                         << ", s " << arrays.texture[0] << " for " << immediate.texture[0]
                                         << ", red " << arrays.colour[0] << " for " << immediate.colour[0];
    }
}
