// Window 8 (110400 ... 138000 ms): a tumbling flight through the tunnel of
// point rings among the stars; the captured tunnel laid over the screen three
// times by list 2, chrome mesh 5 in front and the greetings (list 11).
#include "bitmap_font/bitmap_font.h"
#include "core/counters.h"
#include "core/state.h"
#include "fixedgl/gl.h"
#include "scenes/08_tunnel_points.h"
#include "scenes/scene_kit.h"
#include "scenes/scenes.h"


namespace {
constexpr uint32_t tunnelStart = sceneWindows[7].from;

Vec3 tunnelLines[tunnelLineVertexCount]; // rebuilt every frame with the slide

void tumble(float zDegrees, float xDegrees) {
    glRotatef(zDegrees, 0.0f, 0.0f, 1.0f);
    glRotatef(xDegrees, 1.0f, 0.0f, 0.0f);
}
} // namespace

void drawTunnelFlight() {
    ++benchmark().counts[8];
    sceneState().spinLeadZ = 0;
    sceneState().spinLeadX = 0;
    const uint32_t s = showClock().demoTime - tunnelStart;

    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    // Depth testing stays off: the last frame's layer lists left it so.
    setSceneCamera(75.0, 2500.0, 0.0, 5.0, 0.0);
    tumble(spinDegrees(showClock().demoTime, 40.0), spinDegrees(showClock().demoTime, 30.0));

    // Low-resolution pass: the sliding tunnel.
    glViewport(0, 0, 512, 512);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.5f, 0.5f, 0.6f);
    glDisable(GL_TEXTURE_2D);
    tunnelLineVertices(tunnelSlide(s), tunnelLines);
    glBegin(GL_LINES);
    for (const Vec3& v : tunnelLines)
        glVertex3f(v.x, v.y, v.z);
    glEnd();
    captureFrame();

    glViewport(0, 0, 800, 600);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hideLetterboxRows(); // the depth clear below leaves the bar rows as this one left them
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);

    // Stars, through the camera and tumble of the low-resolution pass.
    glBegin(GL_POINTS);
    for (int i = 0; i < starCount; ++i) {
        const float b = sceneState().starField.brightness[i];
        const Vec3& p = sceneState().starField.positions[i];
        glColor3f(b, b, b);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();

    // The captured tunnel gathered, half spread and fully spread.
    enterOverlay();
    drawSceneList(2, 1000.0f);
    drawSceneList(2, 500.0f);
    drawSceneList(2, 0.0f);

    glClear(GL_DEPTH_BUFFER_BIT);
    setSceneCamera(75.0, 2500.0, 0.0, 5.0, 0.0);
    glEnable(GL_DEPTH_TEST);
    tumble(ledSpinDegrees(showClock().demoTime, sceneState().spinLeadZ, 40.0), ledSpinDegrees(showClock().demoTime, sceneState().spinLeadX, 30.0));
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneState().textures.envmap2);
    glDisable(GL_BLEND);
    drawMeshChrome(sceneMesh(5), 0.4f, 0.4f, 0.5f);
    glDisable(GL_BLEND);

    enterOverlay();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
    const float tau = longLayerTime(showClock().demoTime, tunnelStart);
    drawSceneList(11, tau); // the greetings
    drawLetterbox();
    drawSceneList(7, tau);

    // Nothing more is drawn; these states pass on.
    glEnable(GL_TEXTURE_2D);
    glColor3f(0.2f, 0.2f, 0.2f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, fontTexture());
}
