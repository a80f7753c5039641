// Reads bitmap-font text back from the screen: a cell shows a glyph when its
// 4 x 6 pixels are the glyph's lit texels in the given colour and black
// elsewhere.
#pragma once
#include "bitmap_font/bitmap_font.h"
#include "support/gl_test.h"

#include <cstring>

inline bool cellShowsGlyph(const std::vector<Rgba>& screen, int column, int row, uint8_t code, Rgba lit) {
    static uint8_t image[64 * 64];
    expandFontImage(image);
    int g = code - 32;
    if (g < 0 || g > 95)
        g = 0;
    int left = (column - 1) * 4, top = row * 6; // cell (column, row) of a first character
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) {
            bool on = image[(6 * (g / 16) + y) * 64 + 4 * (g % 16) + x] != 0;
            Rgba p = screenPixel(screen, left + x, top + y);
            Rgba want = on ? lit : Rgba{0, 0, 0, p.a};
            if (p.r != want.r || p.g != want.g || p.b != want.b)
                return false;
        }
    return true;
}

// Text drawn in cell mode at (x, y): character k stands in column x + k.
inline bool cellShowsText(const std::vector<Rgba>& screen, int x, int y, const char* text, Rgba lit) {
    for (size_t k = 0; k < std::strlen(text); ++k)
        if (!cellShowsGlyph(screen, x + static_cast<int>(k), y, static_cast<uint8_t>(text[k]), lit))
            return false;
    return true;
}
