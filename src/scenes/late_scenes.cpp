// Time-only numbers of windows 6 to 10; every division is in double and the
// result is stored as a float.
#include "scenes/late_scenes.h"

float flightParam(uint32_t s) { return static_cast<float>(static_cast<double>(s) / 800.0 + 3.0); }

float flightGlowGrey(float level) {
    return static_cast<float>(0.01 + 0.04 * static_cast<double>(level));
}

float mirrorDistance(uint32_t s) {
    return static_cast<float>(512.0 - static_cast<double>(s) / 55.0);
}

float mirrorAngle(uint32_t s) { return static_cast<float>(static_cast<double>(s) / 20.0 + 220.0); }

float mirrorOutlineGrey(uint32_t s) { return static_cast<float>(static_cast<double>(s) / 138000.0); }
