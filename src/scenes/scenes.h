// The ten scene windows: when each runs, its name, the benchmark counter it
// adds to and the body that draws it. This table is the one place a scene is
// named; its files in src/scenes carry the window's number first, so that a
// listing shows them in the show's order (01_title.cpp ... 10_end_screen.cpp).
//
// Each body is called with nothing but the shared state (demoTime, the music
// position, the sync levels), counts its frame for benchmark mode first and
// draws the whole frame.
#pragma once
#include "core/show_time.h"

#include <cstdint>

using SceneBody = void (*)();

void drawTitle();
void drawWireframe();
void drawVertexAnalysis();
void drawKickedChrome();
void drawStructureBuildUp();
void drawCameraFlight();
void drawBootConsole();
void drawTunnelFlight();
void drawMirrorApproach();
// Window 10 without benchmark mode; with it, the frame loop shows the
// benchmark's result screen there instead.
void drawEndScreen();

struct SceneWindow {
    uint32_t from;    // ms, included
    uint32_t to;      // ms, excluded
    int counter;      // benchmark frame counter the body adds to, 0 for none
    const char* name; // what a reader calls the scene
    SceneBody body;
};

constexpr int sceneWindowCount = 10;
// clang-format off
inline constexpr SceneWindow sceneWindows[sceneWindowCount] = {
    //  from     to       counter  name                  body
    {      0,  13800, 1, "title",              drawTitle            }, // 1
    {  13800,  27600, 2, "wireframe",          drawWireframe        }, // 2
    {  27600,  41400, 3, "vertex analysis",    drawVertexAnalysis   }, // 3
    {  41400,  55200, 4, "kicked chrome",      drawKickedChrome     }, // 4
    {  55200,  69000, 5, "structure build-up", drawStructureBuildUp }, // 5
    {  69000,  96600, 6, "camera flight",      drawCameraFlight     }, // 6 (27.6 s)
    {  96600, 110400, 7, "boot console",       drawBootConsole      }, // 7
    { 110400, 138000, 8, "tunnel flight",      drawTunnelFlight     }, // 8 (27.6 s)
    { 138000, 151800, 9, "mirror approach",    drawMirrorApproach   }, // 9
    { 151800, 165600, 0, "end screen",         drawEndScreen        }, // 10, or the benchmark result
};
// clang-format on
static_assert(sceneWindows[sceneWindowCount - 1].to == showLengthMs);
static_assert(sceneWindows[sceneWindowCount - 1].from == resultWindowStart);

// 1 ... 10 for the window that holds t (first match), 0 past the end.
int sceneWindowAt(uint32_t t);
