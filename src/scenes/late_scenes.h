// The numbers of windows 6 to 10 that depend on the scene time alone, kept
// apart from the drawing so that they can be checked without a screen.
// s is the scene time in milliseconds (t - window start).
#pragma once
#include <cstdint>

// Window 6: the camera path parameter s / 800 + 3, 3.0 at the window's start
// and 37.5 at its end.
float flightParam(uint32_t s);
// Window 6: the grey of the additive wire glow, 0.01 + 0.04 x level.
float flightGlowGrey(float level);
// Window 9: the camera distance 512 - s / 55, falling to about 261.1.
float mirrorDistance(uint32_t s);
// Window 9: the turn of the mesh, s / 20 + 220 degrees.
float mirrorAngle(uint32_t s);
// Window 9: the outline grey s / 138000, 0 at the start and 0.1 at the end.
float mirrorOutlineGrey(uint32_t s);
