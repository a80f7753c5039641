// The show's length and the start of its last window, which the floors below
// the scenes need (the recording grid, the song's end, the options). The ten
// scene windows themselves are one table in scenes/scenes.h.
#pragma once
#include <cstdint>

constexpr uint32_t showLengthMs = 165600;
constexpr uint32_t resultWindowStart = 151800;
