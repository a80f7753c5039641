// The built-in 4 x 6 bitmap font: 96 glyphs (codes 32 ... 127) in a 64 x 64
// luminance texture, drawn as one textured quad per character. With identity
// matrices at 800 x 600 a glyph covers exactly 4 x 6 pixels.
//
// Neither drawing call binds a texture, sets a colour, blends or touches a
// matrix: the caller binds fontTexture() with GL_TEXTURE_2D on, picks the colour
// and has identity projection and model-view matrices.
//
// src/bitmap_font stands on core and platform; geometry, textures and everything
// above draw the progress display through it.
#pragma once
#include <cstdint>

// 36 texel rows of 64 texels, row 0 first, bit j of byte i is texel 8i + j.
constexpr int fontGlyphBytes = 288;
extern const uint8_t fontGlyphBits[fontGlyphBytes];
// The GL name buildFontTexture made; 0 before.
uint32_t fontTexture();

// Expands the glyph bits into the 64 x 64 image (255 lit, 0 dark; rows 36 ...
// 63 zero), as the texture holds it. Row 0 of the image is texel row 0.
void expandFontImage(uint8_t image[64 * 64]);

// Creates the font texture and leaves texturing on with it bound.
void buildFontTexture();

// screenMode false: x a character column, y a character row of a 200 x 100
// grid of 4 x 6-pixel cells. screenMode true: x, y the top-left corner in
// normalised device coordinates.
void drawGlyph(uint8_t code, bool screenMode, float x, float y);
// Draws each character up to the NUL; the first one stands one cell left of x.
void drawText(const char* text, bool screenMode, float x, float y);

// The "Calculating" splash, drawn and presented into both colour buffers.
void showSplash();
