// Pattern generators: lattice noise, two cell patterns, rays, a radial
// falloff, a paraboloid disc and a solid colour. Each writes one value per
// texel into the channels its mask selects and leaves the others; with a
// mask of 0 it writes nothing and draws nothing, and an image whose size is
// outside 1 ... 512 is left alone.
//
// The cell and noise generators draw from the shared random sequence; how
// many values and in which order is part of what they make.
#pragma once
#include "textures/texture_store.h"

// cells x cells lattice values drawn row by row (cells clamped to 1 ... 513),
// cosine-interpolated; tiles seamlessly. No progress step.
void valueNoise(WorkImage& image, ChannelMask mask, int32_t cells);
// Screen blend of the nearest and second-nearest of count feature points
// (clamped to 1 ... 512, 2 draws each: x then y) on a torus; a squared
// distance of radius^2 maps to 255. One progress step.
void cellsScreen(WorkImage& image, ChannelMask mask, int32_t count, float radius);
// The same points and draws, only the nearest distance. One progress step.
void cellsNearest(WorkImage& image, ChannelMask mask, int32_t count, float radius);
// 2 x count soft lobes around the centre with a ring profile between the
// inner and outer radius.
void rays(WorkImage& image, ChannelMask mask, int32_t count, float inner, float outer, float phase);
// 255 within inner, 0 beyond outer, t^exponent between.
void radialFalloff(WorkImage& image, ChannelMask mask, float inner, float outer, float exponent);
// 255 x (1 - u^2 - v^2) over the image, u and v from -1 to 1.
void dome(WorkImage& image, ChannelMask mask);
void fill(WorkImage& image, ChannelMask mask, PackedColour colour);
