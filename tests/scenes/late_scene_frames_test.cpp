// Frames of windows 6 to 10 drawn off-screen with empty layer lists and small
// fixture meshes, so what each body itself draws and asks for can be seen.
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
#include "show/test_hooks.h"
#include "show/timeline.h"
#include "support/gl_test.h"
#include "textures/texture_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
struct ListDraw {
    int number;
    float time;
    bool operator==(const ListDraw&) const = default;
};
std::vector<ListDraw> listDraws;
void recordList(int number, float time) { listDraws.push_back({number, time}); }

// A degenerate face along the z axis: no area, so the triangle passes draw
// nothing, while every line pass draws a vertical segment through the centre.
Vec3 spineVertices[3] = {{0, 0, -60}, {0, 0, 60}, {0, 0, 0}};
Vec3 spineNormals[3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
MeshFace spineFaces[1] = {{0, 1, 2, -1, -1, -1}};

Mesh savedMeshes[startupMeshCount];

void useSpineFor(int number) {
    Mesh& m = startupMesh(number);
    savedMeshes[number - 1] = m;
    m = Mesh{};
    m.vertices = spineVertices;
    m.normals = spineNormals;
    m.faces = spineFaces;
    m.vertexCount = 3;
    m.faceCount = 1;
}

class LateSceneFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        useHeadlessDisplayWithFont();
        allocateScratchBuffers();
        createCaptureTexture();
        seedRandom(54);
        setupCameraPaths();
        fillBootLines();
        buildTunnelAndStars();
        for (int n = 4; n <= 6; ++n)
            useSpineFor(n);
    }
    // The fixture's arrays are static: give the start-up meshes back before
    // anything else can free or rebuild them.
    static void TearDownTestSuite() {
        for (int n = 4; n <= 6; ++n)
            startupMesh(n) = savedMeshes[n - 1];
    }
    // The lists stay empty here whether or not a start-up filled them, so
    // each frame shows only what the body itself draws.
    LayerList savedLists[layerListCount + 1];
    void SetUp() override {
        for (int i = 0; i <= layerListCount; ++i) {
            savedLists[i] = showLayerLists().lists[i];
            showLayerLists().lists[i] = LayerList{};
        }
        std::fill(std::begin(syncLevels()), std::end(syncLevels()), 0.0f);
        listDraws.clear();
        setSceneListHook(recordList);
    }
    void TearDown() override {
        setSceneListHook(nullptr);
        for (int i = 0; i <= layerListCount; ++i)
            showLayerLists().lists[i] = savedLists[i];
    }

    static void runAt(SceneBody body, uint32_t t) {
        showClock().demoTime = t;
        body();
    }
};
} // namespace

TEST_F(LateSceneFrames, LayerListsEachBodyDraws) {
    struct Case {
        const char* what;
        SceneBody body;
        uint32_t t;
        int channel; // sync channel set to 1, -1 for none
        std::vector<ListDraw> lists;
    };
    // clang-format off
    const std::vector<Case> cases = {
        { "6 first frame", drawCameraFlight, 69000, -1, {{8, 0}, {2, 500}, {7, 0}, {5, 0}} },
        { "6 note on 5",   drawCameraFlight, 82800,  5, {{8, 0}, {2, 0}, {7, 500}, {5, 0}} },
        { "6 note on 10",  drawCameraFlight, 82800, 10, {{8, 0}, {2, 500}, {7, 500}, {5, 0}} },
        { "7 middle",      drawBootConsole, 103500, -1, {{2, 500}, {5, 0}, {7, 500}} },
        { "7 note on 8",   drawBootConsole, 103500,  8, {{2, 0}, {5, 0}, {7, 500}} },
        { "8 middle",      drawTunnelFlight, 124200, -1, {{2, 1000}, {2, 500}, {2, 0}, {11, 500}, {5, 0}, {7, 500}} },
        { "8 notes",       drawTunnelFlight, 124200,  5, {{2, 1000}, {2, 500}, {2, 0}, {11, 500}, {5, 0}, {7, 500}} },
        { "9 first frame", drawMirrorApproach, 138000, -1, {{10, 0}, {5, 0}, {12, 0}, {7, 0}} },
        { "9 middle",      drawMirrorApproach, 144900, -1, {{10, 0}, {5, 0}, {12, 500}, {7, 500}} },
        { "10 middle",     drawEndScreen, 158700, -1, {{13, 500}} },
        { "10 last ms",    drawEndScreen, 165599, -1, {{13, 13799 / 13.8f}} },
    };
    // clang-format on
    for (const Case& c : cases) {
        std::fill(std::begin(syncLevels()), std::end(syncLevels()), 0.0f);
        if (c.channel >= 0)
            syncLevels()[c.channel] = 1.0f;
        listDraws.clear();
        runAt(c.body, c.t);
        ASSERT_EQ(listDraws.size(), c.lists.size()) << c.what;
        for (size_t i = 0; i < c.lists.size(); ++i) {
            EXPECT_EQ(listDraws[i].number, c.lists[i].number) << c.what << " draw " << i;
            EXPECT_FLOAT_EQ(listDraws[i].time, c.lists[i].time) << c.what << " draw " << i;
        }
    }
}

TEST_F(LateSceneFrames, FrameCountersAndSpinLeads) {
    resetBenchmark();
    sceneState().spinLeadZ = 777;
    sceneState().spinLeadX = -55;
    runAt(drawCameraFlight, 70000);
    runAt(drawCameraFlight, 70020);
    runAt(drawBootConsole, 100000);
    runAt(drawTunnelFlight, 120000);
    EXPECT_EQ(sceneState().spinLeadZ, 0); // the tunnel flight zeroes the chrome scene's kicks
    EXPECT_EQ(sceneState().spinLeadX, 0);
    runAt(drawMirrorApproach, 140000);
    runAt(drawEndScreen, 160000);
    runAt(drawEndScreen, 160020);
    const int32_t want[10] = {0, 0, 0, 0, 0, 0, 2, 1, 1, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(benchmark().counts[i], want[i]) << "counter " << i;
}

namespace {
// The brightest pixel of the centre column and whether anything else is lit.
int centreColumnPeak(const std::vector<Rgba>& screen) {
    int peak = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 398; x <= 401; ++x)
            peak = std::max<int>(peak, screenPixel(screen, x, y).g);
    return peak;
}
} // namespace

TEST_F(LateSceneFrames, MirrorOutlineBrightensFromBlackToATenth) {
    // The spine has no area: all that shows is the additive outline, whose
    // segments vert0-vert1 and vert0-vert2 overlap on the lower half.
    runAt(drawMirrorApproach, 138000);
    EXPECT_EQ(centreColumnPeak(readScreen()), 0);
    runAt(drawMirrorApproach, 151799);
    std::vector<Rgba> end = readScreen();
    int peak = centreColumnPeak(end);
    EXPECT_NEAR(peak, 2 * 0.1 * 255, 2.0);
    Rgba p = screenPixel(end, 400, 300);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    writeScreenPng(artefactPath("mirror_outline_end.png"));
}

TEST_F(LateSceneFrames, EndScreenDrawsNo3D) {
    // Whatever earlier windows left (less-or-equal depth, kicks, the mirror's
    // matrices and blending), the end screen with its list empty is black:
    // none of the meshes that earlier windows drew reaches it.
    runAt(drawMirrorApproach, 151799);
    ASSERT_GT(centreColumnPeak(readScreen()), 0);
    sceneState().spinLeadZ = 12345;
    glDepthFunc(GL_ALWAYS);
    runAt(drawEndScreen, 151800);
    std::vector<Rgba> screen = readScreen();
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](Rgba p) { return p.r == 0 && p.g == 0 && p.b == 0; }));
    GLboolean depth = GL_TRUE, lighting = GL_TRUE;
    glGetBooleanv(GL_DEPTH_TEST, &depth);
    glGetBooleanv(GL_LIGHTING, &lighting);
    EXPECT_FALSE(depth);
    EXPECT_FALSE(lighting);
    glDepthFunc(GL_LEQUAL);
}

TEST_F(LateSceneFrames, TunnelFlightShowsGreyStars) {
    // With the lists empty the tunnel stays in the capture; the screen shows
    // the stars, each a grey of its brightness, 0.5 ... 0.999.
    runAt(drawTunnelFlight, 124200);
    std::vector<Rgba> screen = readScreen();
    int lit = 0;
    for (Rgba p : screen) {
        if (p.r == 0 && p.g == 0 && p.b == 0)
            continue;
        ++lit;
        ASSERT_EQ(p.r, p.g);
        ASSERT_EQ(p.g, p.b);
        ASSERT_GE(p.r, 127);
    }
    EXPECT_GT(lit, 100);
    writeScreenPng(artefactPath("tunnel_stars.png"));
}

namespace {
// White pixels (the console's colour; the digit grid stays below 0.16 grey)
// in the console's corner: cell rows 9 ... 23, columns 0 ... 39, 4 x 6 pixels
// each, counted per cell row, and the rightmost white column of each row.
struct ConsoleInk {
    int whiteInRow[15];
    int rightmost[15];
};
ConsoleInk consoleInk(const std::vector<Rgba>& screen) {
    ConsoleInk ink{};
    for (int row = 0; row < 15; ++row) {
        ink.rightmost[row] = -1;
        for (int y = 6 * (row + 9); y < 6 * (row + 10); ++y)
            for (int x = 0; x < 4 * 41; ++x)
                if (screenPixel(screen, x, y).r > 200) {
                    ++ink.whiteInRow[row];
                    ink.rightmost[row] = std::max(ink.rightmost[row], x);
                }
    }
    return ink;
}
} // namespace

TEST_F(LateSceneFrames, BootConsoleTypesIntoItsCorner) {
    // s = 0: only the cursor, in the first cell of row 9.
    runAt(drawBootConsole, 96600);
    ConsoleInk first = consoleInk(readScreen());
    EXPECT_GT(first.whiteInRow[0], 0);
    EXPECT_LE(first.rightmost[0], 3);
    for (int row = 1; row < 15; ++row)
        EXPECT_EQ(first.whiteInRow[row], 0) << "row " << row + 9;

    // The last millisecond: fifteen lines, the cursor after the last "OK" in
    // cell 39 of row 23.
    runAt(drawBootConsole, 110399);
    ConsoleInk last = consoleInk(readScreen());
    for (int row = 0; row < 15; ++row) {
        EXPECT_GT(last.whiteInRow[row], 20) << "row " << row + 9;
        EXPECT_LT(last.rightmost[row], 4 * 40) << "row " << row + 9;
    }
    EXPECT_GE(last.rightmost[14], 4 * 39);
    EXPECT_LT(last.rightmost[13], 4 * 39); // finished lines end at their "OK"
    writeScreenPng(artefactPath("boot_console_end.png"));
}
