// The structure build-up of window 5.
#pragma once
#include <cstdint>

// Faces 0 ... n are drawn at scene time s (ms): n = nearestInt (s / 13800 x
// (faceCount - 1)), at most faceCount - 1 and never 0, so the first frame
// already shows two faces.
int32_t structureBuildCount(double s, int32_t faceCount);
