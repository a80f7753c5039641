// The boot console of window 7: fifteen lines typed one character every
// 23.05 ms, with a block cursor made of two overprinted letters.
//
// Typing clock: m = nearestInt(float(s / 23.05)) typed steps at scene time s
// (ms); the cursor stands on line m / 40, column m % 40. A line takes 40 steps:
// its 39 characters and one step with the line complete.
#pragma once
#include <cstdint>

constexpr int bootLineCount = 15;
constexpr int bootLineBytes = 100;
constexpr int bootLineLength = 39;  // every line, "OK" in the last two columns
constexpr int bootStepsPerLine = 40;

// Formats the fifteen lines into the scenes' record (scene_kit.h), once at
// start-up (after mesh 5), read only by window 7; draws no random numbers.
void fillBootLines();

struct BootCursor {
    int32_t typed; // m
    int32_t line;  // m / 40
    int32_t col;   // m % 40
};
BootCursor bootCursorAt(uint32_t s);

// One text draw of the console: cell mode, column 1, the given row.
struct BootDraw {
    int32_t row;
    char text[bootLineBytes + 4];
};
// Every line complete plus the two cursor letters: at most 16 draws.
constexpr int bootDrawMax = bootLineCount + 1;
// The draws of the console at scene time s, in drawing order: the finished
// lines, then the cursor line twice (ending in "W", then in "I"). Past the last
// line the whole console stands without a cursor. Returns the count.
int bootConsoleDraws(uint32_t s, BootDraw out[bootDrawMax]);
