// Window 6's numbers that depend on the scene time alone, kept apart from
// the drawing so that they can be checked without a screen. s is the scene
// time in milliseconds (t - window start); every division is in double and
// the result is stored as a float.
#pragma once
#include <cstdint>

// The camera path parameter s / 800 + 3, 3.0 at the window's start and 37.5
// at its end.
float flightParam(uint32_t s);
// The grey of the additive wire glow, 0.01 + 0.04 x level.
float flightGlowGrey(float level);
