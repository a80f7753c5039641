// The text raster seam: anti-aliased coverage of one line of a TrueType face
// into a zeroed bottom-up 8-bit buffer, the way the show's text textures
// expect it (text_raster_freetype.cpp, FreeType with fontconfig's faces or,
// in the browser, faces of its own; text_raster_win32.cpp, GDI).
//
// Sizes and placement follow the classic desktop font mapper: a positive
// height is the cell height, ascender + descender of the face; weight 0 ...
// 1000 picks regular (below 600) or bold, and 1000 is emboldened further when
// the family has no heavier face; italic picks the italic face (slanted when
// the family has none). The text is 8-bit Windows-1252. A face name the
// system lacks falls back to the nearest scalable face.
#pragma once
#include <cstdint>

// Alignment flags, as the classic text-output call takes them.
enum : uint32_t {
    textAlignLeft = 0,
    textAlignRight = 2,
    textAlignCenter = 6,
    textAlignTop = 0,
    textAlignBottom = 8,
    textAlignBaseline = 24,
};

struct TextRasterRequest {
    const char* face;   // family name, e.g. "Arial"
    int32_t height;     // cell height in pixels; 0 or less draws nothing
    int32_t weight;     // 0 ... 1000
    bool italic;
    int32_t x;          // reference point, pixels from the left edge
    int32_t y;          // reference point, pixels from the top edge
    uint32_t align;     // textAlign* flags
    const char* text;   // NUL-terminated Windows-1252
};

// Finds the fonts once. False when the system has no scalable font at all;
// textRasterError() then says so in one line. Later calls return the first
// answer.
bool startTextRaster();
const char* textRasterError();

// Writes coverage 0 ... 255 into coverage[width * height], row 0 the bottom
// scan line; the buffer is zeroed first and text beyond its edges is
// clipped. False (buffer still zeroed) when no font could be used.
bool rasteriseText(uint8_t* coverage, int32_t width, int32_t height, const TextRasterRequest& request);

// The file fontconfig picked for a face, weight and slant (tests, reports).
const char* textRasterFontFile(const char* face, int32_t weight, bool italic);

// The Unicode code point of a Windows-1252 byte; 0 for the five bytes the code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D).
uint32_t unicodeOfCp1252(uint8_t byte);
