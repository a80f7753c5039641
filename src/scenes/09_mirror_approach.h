// Window 9's numbers that depend on the scene time alone, kept apart from
// the drawing so that they can be checked without a screen. s is the scene
// time in milliseconds (t - window start); every division is in double and
// the result is stored as a float.
#pragma once
#include <cstdint>

// The camera distance 512 - s / 55, falling to about 261.1.
float mirrorDistance(uint32_t s);
// The turn of the mesh, s / 20 + 220 degrees.
float mirrorAngle(uint32_t s);
// The outline grey s / 138000, 0 at the start and 0.1 at the end.
float mirrorOutlineGrey(uint32_t s);
