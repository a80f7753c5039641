// Frames of windows 1 to 5 drawn off-screen at chosen demo times and sync
// levels, with small fixture meshes and plain textures, read back from the
// screen and from the capture texture.
#include "bitmap_font/bitmap_font.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "geometry/mesh_set.h"
#include "layers/layer_lists.h"
#include "music/playback.h"
#include "platform/clock/clock.h"
#include "scenes/03_vertex_analysis.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"
#include "show/benchmark.h"
#include "show/startup.h"
#include "show/test_hooks.h"
#include "show/timeline.h"
#include "support/gl_test.h"
#include "textures/texture_store.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

uint32_t white = 0;
uint32_t whiteLookup(const char*) { return white; }

// Replaces start-up mesh `number` with the given vertices and faces; normals
// point along +y, towards the cameras of windows 3 to 5.
void setMesh(int number, const std::vector<Vec3>& vertices, const std::vector<std::pair<int, std::pair<int, int>>>& faces) {
    Mesh& mesh = startupMesh(number);
    releaseMesh(mesh);
    mesh.vertexCount = static_cast<int32_t>(vertices.size());
    mesh.faceCount = static_cast<int32_t>(faces.size());
    mesh.vertices = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * (vertices.size() + 1)));
    mesh.normals = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * (vertices.size() + 1)));
    mesh.faces = static_cast<MeshFace*>(std::malloc(sizeof(MeshFace) * (faces.size() + 1)));
    for (size_t i = 0; i < vertices.size(); ++i) {
        mesh.vertices[i] = vertices[i];
        mesh.normals[i] = Vec3{0.0f, 1.0f, 0.0f};
    }
    for (size_t i = 0; i < faces.size(); ++i)
        mesh.faces[i] = MeshFace{faces[i].first, faces[i].second.first, faces[i].second.second, -1, -1, -1};
}

void clearMeshes() {
    for (int n = 1; n <= startupMeshCount; ++n)
        releaseMesh(startupMesh(n));
}

std::vector<Rgba> readCapture() {
    std::vector<Rgba> texels(512 * 512);
    glBindTexture(GL_TEXTURE_2D, textureState().captureTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// The brightest texel of the capture within one texel of window point (x, y)
// (origin lower left, as GL reports positions).
Rgba captureNear(const std::vector<Rgba>& capture, double x, double y) {
    Rgba best{0, 0, 0, 0};
    int cx = static_cast<int>(std::floor(x));
    int cy = static_cast<int>(std::floor(y));
    for (int j = cy - 1; j <= cy + 1; ++j)
        for (int i = cx - 1; i <= cx + 1; ++i) {
            if (i < 0 || j < 0 || i >= 512 || j >= 512)
                continue;
            Rgba p = capture[j * 512 + i];
            if (p.r + p.g + p.b > best.r + best.g + best.b)
                best = p;
        }
    return best;
}

// Where a point lands under a scene camera with one spin about z, in a
// viewport of the given size: the matrices the bodies build, read back.
void projectThroughCamera(double eyeY, double farPlane, float zDegrees, int size, const Vec3& p, double& x,
                          double& y) {
    setSceneCamera(54.0, farPlane, 0.0, eyeY, 0.0);
    glRotatef(zDegrees, 0.0f, 0.0f, 1.0f);
    GLdouble model[16], projection[16], z;
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4] = {0, 0, size, size == 800 ? 600 : size};
    gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z);
}

struct ListCall {
    int number;
    float time;
};
std::vector<ListCall> listCalls;
void recordList(int number, float time) { listCalls.push_back({number, time}); }

class SceneFrames : public ::testing::Test {
protected:
    void SetUp() override {
        useHeadlessDisplayWithFont();
        static bool ready = false;
        if (!ready) {
            createCaptureTexture();
            white = solidTexture(255, 255, 255, 255);
            ready = true;
        }
        sceneState().textures = SceneTextures{white, white, white, white};
        for (float& level : syncLevels())
            level = 0.0f;
        clearMeshes();
        for (LayerList& list : showLayerLists().lists)
            list = LayerList{0, nullptr};
        listCalls.clear();
        setSceneListHook(recordList);
        resetShowState();
        setBenchmarkModeForTest(false);
        glViewport(0, 0, 800, 600);
        glDisable(GL_BLEND);
        glDepthFunc(GL_LESS);
    }
    void TearDown() override { setSceneListHook(nullptr); }

    // One frame at demo time t through the frame loop (tail and swap included).
    static void frameAt(uint32_t t) {
        useVirtualClock(1000 + t);
        showClock().musicStart = 1000;
        runFrame();
    }
    // One body at demo time t, nothing else.
    static void bodyAt(uint32_t t) {
        showClock().demoTime = t;
        static const SceneBody bodies[] = {drawTitle, drawWireframe, drawVertexAnalysis, drawKickedChrome, drawStructureBuildUp};
        bodies[sceneWindowAt(t) - 1]();
    }
    static std::vector<ListCall> listsDrawn() { return listCalls; }
};

double brightness(const std::vector<Rgba>& screen) {
    double sum = 0;
    for (const Rgba& p : screen)
        sum += p.r + p.g + p.b;
    return sum / static_cast<double>(screen.size());
}

} // namespace

TEST_F(SceneFrames, EachFrameCountsOnceForItsOwnWindowAndBoundariesGoToTheLater) {
    const struct {
        uint32_t t;
        int counter;
    } cases[] = {{0, 1}, {13799, 1}, {13800, 2}, {27599, 2}, {27600, 3}, {41399, 3},
                 {41400, 4}, {55199, 4}, {55200, 5}, {68999, 5}};
    for (auto c : cases) {
        int before[10];
        std::copy(benchmark().counts, benchmark().counts + 10, before);
        listCalls.clear();
        bodyAt(c.t);
        for (int i = 1; i < 10; ++i)
            EXPECT_EQ(benchmark().counts[i] - before[i], i == c.counter ? 1 : 0) << "t " << c.t << " counter " << i;
        // The window that owns the boundary draws its fade (or, in window 1,
        // the title) at its own layer time 0.
        if (c.t % 13800 == 0) {
            ASSERT_FALSE(listCalls.empty());
            EXPECT_EQ(listCalls.back().time, 0.0f) << c.t;
            EXPECT_EQ(listCalls.back().number, c.counter == 1 ? 1 : 7) << c.t;
        }
    }
}

TEST_F(SceneFrames, EachWindowDrawsItsListsInOrderAtItsTimes) {
    syncLevels()[5] = 1.0f;
    syncLevels()[10] = 0.5f;
    const struct {
        uint32_t t;
        std::vector<std::pair<int, float>> lists;
    } cases[] = {
        // Title: jitter only once the layer time is past 100.
        {1380, {{1, 100.0f}}},
        {6900, {{1, 500.0f}}},
        // Wireframe: the glow at 600, the enlarged copies at 0 on a note of 5.
        {13800 + 6900, {{2, 600.0f}, {6, 0.0f}, {3, 750.0f}, {4, 0.0f}, {4, 1000.0f}, {5, 0.0f}, {7, 500.0f}}},
        {27600 + 6900, {{5, 0.0f}, {9, 500.0f}, {7, 500.0f}}},
        {41400 + 6900, {{10, 0.0f}, {5, 0.0f}, {7, 500.0f}}},
        {55200 + 6900, {{2, 0.0f}, {5, 0.0f}, {7, 500.0f}}},
    };
    for (const auto& c : cases) {
        listCalls.clear();
        bodyAt(c.t);
        ASSERT_EQ(listCalls.size(), c.lists.size()) << c.t;
        for (size_t i = 0; i < c.lists.size(); ++i) {
            EXPECT_EQ(listCalls[i].number, c.lists[i].first) << c.t << " list " << i;
            EXPECT_EQ(listCalls[i].time, c.lists[i].second) << c.t << " list " << i;
        }
    }
}

TEST_F(SceneFrames, TitleJitterFollowsChannelOnePastTheFirstTenth) {
    syncLevels()[1] = 1.0f;
    const struct {
        uint32_t t;
        float time;
    } cases[] = {{0, 0.0f}, {1380, 100.0f}, {1381, static_cast<float>(1381 / 13.8) + 10.0f}, {6900, 510.0f}};
    for (auto c : cases) {
        listCalls.clear();
        bodyAt(c.t);
        ASSERT_EQ(listCalls.size(), 1u);
        EXPECT_EQ(listCalls[0].time, c.time) << c.t;
    }
    syncLevels()[1] = 0.0f;
    listCalls.clear();
    bodyAt(6900);
    EXPECT_EQ(listCalls[0].time, 500.0f);
}

TEST_F(SceneFrames, WithNoNotesTheWireframeListsRestAt1000) {
    listCalls.clear();
    bodyAt(20000);
    ASSERT_EQ(listCalls.size(), 7u);
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(listCalls[i].time, 1000.0f) << "list call " << i;
}

TEST_F(SceneFrames, FadeCoversTheFirstFrameInBlackAndClearsInTheMiddle) {
    fillLayerLists(whiteLookup, textureState().captureTexture);
    // A triangle in the middle of every mesh slot, so each window has
    // something to show.
    for (int n = 1; n <= startupMeshCount; ++n)
        setMesh(n, {{-60, 0, -40}, {60, 0, -40}, {0, 0, 60}}, {{0, {1, 2}}, {0, {2, 1}}});
    for (uint32_t start : {13800u, 27600u, 41400u, 55200u}) {
        frameAt(start);
        std::vector<Rgba> first = readScreen();
        EXPECT_EQ(brightness(first), 0.0) << "first frame of the window at " << start;
        frameAt(start + 6900);
        std::vector<Rgba> middle = readScreen();
        EXPECT_GT(brightness(middle), 5.0) << "middle of the window at " << start;
        writeScreenPng(artefactPath("scenes_middle_" + std::to_string(start) + ".png"));
    }
}

TEST_F(SceneFrames, WireframeTakesTheColourAndBlendingTheLastFrameLeft) {
    fillLayerLists(whiteLookup, textureState().captureTexture);
    // One big triangle facing the camera at (80, 80, 80), seen edge-on by no spin.
    setMesh(1, {{-40, 40, 0}, {40, -40, 0}, {0, 0, 50}}, {{0, {1, 2}}});
    const struct {
        int benchmark;
        uint8_t red, blue;
    } cases[] = {{0, 230, 255}, {1, 255, 255}};
    for (auto c : cases) {
        setBenchmarkModeForTest(c.benchmark);
        frameAt(20000); // leaves the tail colour and the fade's blending
        GLint source = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        setSceneListHook(nullptr);
        bodyAt(20010);
        std::vector<Rgba> capture = readCapture();
        Rgba brightest{0, 0, 0, 0};
        for (const Rgba& p : capture)
            if (p.r > brightest.r)
                brightest = p;
        EXPECT_EQ(brightest.r, c.red) << "benchmark " << c.benchmark;
        EXPECT_EQ(brightest.g, c.red);
        EXPECT_EQ(brightest.b, c.blue);
        setSceneListHook(recordList);
    }
    setBenchmarkModeForTest(0);
}

TEST_F(SceneFrames, CrosshairsStandAtEverySeventeenthProjectedVertex) {
    // 418 control points in the z = 0 plane, which the camera of window 3
    // sees edge-on as the screen's middle row whatever the spin: the stride
    // points spread across, the others in the centre.
    std::vector<Vec3> points(418, Vec3{0, 0, 0});
    for (int i = 0; i < 24; ++i)
        points[17 * i] = Vec3{-120.0f + 10.0f * static_cast<float>(i), 20.0f, 0.0f};
    setMesh(3, points, {});
    uint32_t t = 30000;
    // Row 20 lies under a letterbox bar, which these frames' lists do not
    // draw; the rows it covers are drawn here for the look at the lines.
    setSceneSkipsHiddenRows(false);
    bodyAt(t);
    setSceneSkipsHiddenRows(true);

    // The body projects through its camera and spin into the 800 x 600 window.
    for (int i : {0, 17, 100, 391, 417}) {
        double x, y;
        projectThroughCamera(303.0, 1200.0, spinDegrees(t, 40.0), 800, points[i], x, y);
        EXPECT_NEAR(sceneState().screenPoints[i].x, x, 1e-3) << i;
        EXPECT_NEAR(sceneState().screenPoints[i].y, y, 1e-3) << i;
    }
    // Above the middle row only the vertical lines show: the top rows are
    // lit in the columns of the stride points and dark elsewhere.
    std::vector<Rgba> screen = readScreen();
    std::vector<bool> lit(800, false);
    for (int i = 0; i < 24; ++i) {
        int column = static_cast<int>(std::floor(sceneState().screenPoints[17 * i].x));
        ASSERT_GE(column, 1);
        ASSERT_LT(column, 799);
        for (int c = column - 1; c <= column + 1; ++c)
            lit[c] = true;
        int best = 0;
        for (int c = column - 1; c <= column + 1; ++c)
            best = std::max(best, static_cast<int>(screenPixel(screen, c, 20).r));
        EXPECT_NEAR(best, 77, 2) << "crosshair of point " << 17 * i; // 0.3 grey, additive on black
    }
    for (int c = 200; c < 800; ++c) {
        if (!lit[c]) {
            EXPECT_EQ(screenPixel(screen, c, 20).r, 0) << "column " << c;
        }
    }
    // The number column ends with entry 190 + row at row 98.
    char expected[128];
    std::snprintf(expected, sizeof expected, "  %d.:  %5.5f - %5.5f", 190 + playingRow(),
                  static_cast<double>(sceneState().screenPoints[190 + playingRow()].x),
                  static_cast<double>(sceneState().screenPoints[190 + playingRow()].y));
    EXPECT_STREQ(scratchBuffers().text, expected);
}

TEST_F(SceneFrames, KicksAddRoundedMillisecondsOncePerFrame) {
    const struct {
        float levelZ, levelX;
        int32_t addZ, addX;
    } cases[] = {
        {0.0f, 0.0f, 0, 0},
        {0.5f / 32.0f, 1.5f / 32.0f, 0, 2},
        {1.0f, 1.0f, 32, 32},
        {1.5f / 32.0f, 0.5f / 32.0f, 2, 0},
    };
    for (auto c : cases) {
        syncLevels()[5] = c.levelZ;
        syncLevels()[10] = c.levelX;
        int32_t z = sceneState().spinLeadZ, x = sceneState().spinLeadX;
        bodyAt(50000);
        EXPECT_EQ(sceneState().spinLeadZ - z, c.addZ) << c.levelZ;
        EXPECT_EQ(sceneState().spinLeadX - x, c.addX) << c.levelX;
    }
    // Other windows leave the leads alone.
    int32_t z = sceneState().spinLeadZ, x = sceneState().spinLeadX;
    syncLevels()[5] = syncLevels()[10] = 1.0f;
    bodyAt(30000);
    bodyAt(60000);
    EXPECT_EQ(sceneState().spinLeadZ, z);
    EXPECT_EQ(sceneState().spinLeadX, x);
}

TEST_F(SceneFrames, DepthFunctionStaysLessUntilTheChromeSetsIt) {
    setMesh(7, {{-60, 0, -40}, {60, 0, -40}, {0, 0, 60}}, {{0, {1, 2}}});
    GLint func = 0;
    for (uint32_t t : {0u, 20000u, 30000u}) {
        bodyAt(t);
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(func, GL_LESS) << t;
    }
    for (uint32_t t : {41400u, 60000u}) {
        bodyAt(t);
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(func, GL_LEQUAL) << t;
    }
    // What window 5's first frame inherits: additive blending on.
    bodyAt(50000);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);
    bodyAt(60000);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(SceneFrames, StructureStartsWithTwoFacesOldestDimNewestWhite) {
    // Six small triangles on a ring in the y = 0 plane.
    std::vector<Vec3> vertices;
    std::vector<std::pair<int, std::pair<int, int>>> faces;
    for (int f = 0; f < 6; ++f) {
        double a = f * 3.14159265358979 / 3.0;
        float cx = static_cast<float>(200 * std::cos(a)), cz = static_cast<float>(200 * std::sin(a));
        int base = static_cast<int>(vertices.size());
        vertices.push_back({cx - 20, 0, cz - 15});
        vertices.push_back({cx + 20, 0, cz - 15});
        vertices.push_back({cx, 0, cz + 25});
        faces.push_back({base, {base + 1, base + 2}});
    }
    setMesh(4, vertices, faces);
    // At s = 0 faces 0 and 1; half-way, n = nearestInt (2.5) = 2 of the six
    // and face 1 at q = 0.5 gets 0.5 + 0.5^5 / 2.
    const struct {
        uint32_t t;
        int lit[4]; // red of faces 0 ... 3, -1 for dark
    } cases[] = {
        {55200, {128, 255, -1, -1}},
        {55200 + 6900, {128, 131, 255, -1}},
    };
    for (auto c : cases) {
        bodyAt(c.t);
        std::vector<Rgba> capture = readCapture();
        for (int f = 0; f < 4; ++f) {
            // The middle of the face's bottom edge in the low-resolution pass.
            Vec3 mid{(vertices[3 * f].x + vertices[3 * f + 1].x) / 2, 0, vertices[3 * f].z};
            double x, y;
            projectThroughCamera(707.0, 2200.0, reverseSpinDegrees(c.t, 40.0), 512, mid, x, y);
            Rgba p = captureNear(capture, x, y);
            if (c.lit[f] < 0) {
                EXPECT_EQ(p.r + p.g + p.b, 0) << "face " << f << " at " << c.t;
                continue;
            }
            EXPECT_NEAR(p.r, c.lit[f], 1) << "face " << f << " at " << c.t;
            EXPECT_NEAR(p.b, std::min(255, c.lit[f] + 26), 1) << "face " << f << " at " << c.t;
        }
    }
    uint32_t t = 55200 + 6900;
    // The tracked point is the first corner of face 2, the face drawn last.
    double x, y;
    projectThroughCamera(707.0, 2200.0, reverseSpinDegrees(t, 40.0), 800, vertices[6], x, y);
    EXPECT_NEAR(sceneState().screenPoints[0].x, x, 1e-3);
    EXPECT_NEAR(sceneState().screenPoints[0].y, y, 1e-3);
}

TEST_F(SceneFrames, AnalysisPercentageReaches100AtTheLastTenthOfAPercent) {
    const struct {
        uint32_t s;
        const char* line;
    } cases[] = {
        {0, "[Analysing structure: 0.0]"},
        {6900, "[Analysing structure: 50.0]"},
        {13793, "[Analysing structure: 99.9]"},
        {13794, "[Analysing structure: 100.0]"},
        {13799, "[Analysing structure: 100.0]"},
    };
    for (auto c : cases) {
        bodyAt(55200 + c.s);
        EXPECT_STREQ(scratchBuffers().text, c.line) << c.s;
    }
}

TEST_F(SceneFrames, DigitGridDrawsFiveDrawsPerBlockLastValueFirst) {
    useHeadlessDisplay();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    enterOverlay();
    seedRandom(7);
    drawDigitGrid("%3d %3d %3d %3d", 10000.0f);
    EXPECT_EQ(randomDraws(), 5915u);
    // The last block: its grey, then a, b, c, d printed d c b a.
    seedRandom(7);
    for (int i = 0; i < 5910; ++i)
        randomNext();
    randomBelow(1000);
    int a = randomBelow(1000), b = randomBelow(1000), c = randomBelow(1000), d = randomBelow(1000);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%3d %3d %3d %3d", d, c, b, a);
    seedRandom(7);
    drawDigitGrid("%3d %3d %3d %3d", 10000.0f);
    EXPECT_STREQ(scratchBuffers().text, expected);
}

TEST_F(SceneFrames, LookupsHandBackEnvmap2ForTheKeysNoRecipeMakes) {
    WorkImage& image = textureState().workImages[1];
    resetWorkImages(1);
    registerTexture("envmap", image);
    registerTexture("envmap2", image);
    lookupSceneTextures();
    EXPECT_EQ(sceneState().textures.envmap, findTexture("envmap"));
    EXPECT_EQ(sceneState().textures.envmap2, findTexture("envmap2"));
    EXPECT_NE(sceneState().textures.envmap, sceneState().textures.envmap2);
    EXPECT_EQ(sceneState().textures.envmap3, sceneState().textures.envmap2);
    EXPECT_EQ(sceneState().textures.bumpy, sceneState().textures.envmap2);
}

TEST_F(SceneFrames, NumberColumnStartsAtEntry100PlusTheRow) {
    for (int i = 0; i < screenPointCount; ++i)
        sceneState().screenPoints[i] = ScreenPoint{static_cast<float>(i), static_cast<float>(1000 + i), 0.5f, 1.0f};
    enterOverlay();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    const struct {
        int row;
        const char* last; // the line at the bottom of the column
    } cases[] = {
        {0, "  190.:  190.00000 - 1190.00000"},
        {63, "  253.:  253.00000 - 1253.00000"},
        // A pattern longer than the song's 64 rows stops at the table's end.
        {250, "  417.:  417.00000 - 1417.00000"},
    };
    for (auto c : cases) {
        drawNumberColumn(c.row);
        EXPECT_STREQ(scratchBuffers().text, c.last) << c.row;
    }
}

TEST_F(SceneFrames, KitCallsLeaveTheStatesTheBodiesRelyOn) {
    setMesh(7, {{-60, 0, -40}, {60, 0, -40}, {0, 0, 60}}, {{0, {1, 2}}});
    GLint value = 0;

    glDisable(GL_TEXTURE_2D);
    captureFrame();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<uint32_t>(value), textureState().captureTexture);

    setSceneCamera(54.0, 1200.0, 0.0, 256.0, 0.0);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    drawMeshChrome(sceneMesh(7), 0.4f, 0.4f, 0.5f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);

    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    enterOverlay();
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 0.0f);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[14], 0.0f);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glDepthFunc(GL_LESS);
}

TEST_F(SceneFrames, VertexAnalysisLeavesTextureGenerationOffAndLightOneOn) {
    fillLayerLists(whiteLookup, textureState().captureTexture);
    setMesh(2, {{-60, 0, -40}, {60, 0, -40}, {0, 0, 60}}, {{0, {1, 2}}});
    bodyAt(30000);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // The fade list drew last: its alpha blending is what the next frame's
    // low-resolution pass mixes with.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
}

TEST_F(SceneFrames, BodiesRaiseNoGlErrors) {
    fillLayerLists(whiteLookup, textureState().captureTexture);
    for (int n = 1; n <= startupMeshCount; ++n)
        setMesh(n, {{-60, 0, -40}, {60, 0, -40}, {0, 0, 60}}, {{0, {1, 2}}, {0, {2, 1}}});
    for (bool arrays : {true, false}) {
        setSceneVertexArrays(arrays);
        while (glGetError() != GL_NO_ERROR) {
        }
        for (uint32_t t : {0u, 7000u, 13800u, 20000u, 27600u, 35000u, 41400u, 50000u, 55200u, 68999u}) {
            frameAt(t);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "t " << t << (arrays ? " arrays" : " immediate");
        }
    }
    setSceneVertexArrays(true);
}
