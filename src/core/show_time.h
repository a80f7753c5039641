// The show's time constants: its length and the ten scene windows of the
// timeline, with the benchmark counter each window's body adds to. The frame
// loop that runs them is show/timeline.h.
#pragma once
#include <cstdint>

constexpr uint32_t showLengthMs = 165600;
constexpr uint32_t resultWindowStart = 151800;

struct SceneWindow {
    uint32_t from;   // ms, included
    uint32_t to;     // ms, excluded
    int counter;     // benchmark frame counter the body adds to, 0 for none
};

constexpr int sceneWindowCount = 10;
// clang-format off
inline constexpr SceneWindow sceneWindows[sceneWindowCount] = {
    //  from     to       counter
    {      0,  13800, 1 }, // 1 title
    {  13800,  27600, 2 }, // 2 wireframe
    {  27600,  41400, 3 }, // 3 vertex analysis
    {  41400,  55200, 4 }, // 4 kicked chrome
    {  55200,  69000, 5 }, // 5 structure build-up
    {  69000,  96600, 6 }, // 6 camera flight (27.6 s)
    {  96600, 110400, 7 }, // 7 boot console
    { 110400, 138000, 8 }, // 8 tunnel flight (27.6 s)
    { 138000, 151800, 9 }, // 9 mirror approach
    { 151800, 165600, 0 }, // 10 end screen or benchmark result
};
// clang-format on
static_assert(sceneWindows[sceneWindowCount - 1].to == showLengthMs);

// 1 ... 10 for the window that holds t (first match), 0 past the end.
int sceneWindowAt(uint32_t t);

// ---- The frame grid of off-line runs -----------------------------------------------

// Frame i of a run at fps frames per second stands at demo time
// floor(i * 1000 / fps) ms: the fractions are carried, so nothing drifts,
// and a run that starts later (--start) keeps the same grid.
uint32_t recordFrameTime(uint64_t frame, uint32_t fps);
// The first frame whose time is at or after ms.
uint64_t firstRecordFrame(uint32_t ms, uint32_t fps);
// The frames of a recording from startMs: up to the last one before the
// show's end (0 when startMs leaves none).
uint64_t recordFrameCount(uint32_t startMs, uint32_t fps);
