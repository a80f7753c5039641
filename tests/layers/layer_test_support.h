// Test textures and screen sampling for the layer tests.
#pragma once
#include "layers/layer_lists.h"
#include "support/gl_test.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A 4 x 4 texture of one colour, linear filtered, no mipmaps.
uint32_t whiteTexture();
uint32_t clearTexture(); // (0, 0, 0, 0): adds nothing and covers nothing

// Lookup for fillLayerLists: keys in visibleKeys get the white texture, every
// other key the clear one, so a test sees only the layers it picked. Every
// key asked for is added to askedKeys.
extern std::set<std::string> visibleKeys;
extern std::set<std::string> askedKeys;
uint32_t pickedLookup(const char* key);

// The pixel under a point of layout space (1024 x 768, origin bottom-left).
Rgba layoutPixel(const std::vector<Rgba>& screen, float x, float y);

// Clears to the colour, draws, reads back.
std::vector<Rgba> drawOn(float r, float g, float b, const LayerList& list, float t);
