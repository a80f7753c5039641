// Text into a working image: one anti-aliased line of a TrueType face whose
// coverage becomes colour and alpha.
#pragma once
#include "textures/texture_store.h"

// The alignment every text of the show uses: (x, y) is the middle of the
// baseline, y counted from the top of the image.
constexpr uint32_t textAlignCentreBaseline = 30;

// Rewrites the selected channels of the whole image with coverage x colour
// byte div 255 (0 where no glyph is). Row 0 of the image is the bottom scan
// line, so the text reads upright with t = 0 at the bottom of a quad. height
// is the cell height in pixels, weight 0 ... 1000, text Windows-1252. No
// progress step. False when no font could be used (the image is then
// written as if the text were empty).
bool renderText(WorkImage& image, ChannelMask mask, const char* face, int32_t height, int32_t weight, bool italic,
                int32_t x, int32_t y, uint32_t align, const char* text, PackedColour colour);
