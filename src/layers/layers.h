// Keyed 2D layers: textured quads in a 1024 x 768 layout space whose position,
// size, angle and colour follow a few keys, drawn with one of five blends.
//
// Layout space: x 0 (left) ... 1024 (right), y 0 (bottom) ... 768 (top),
// mapped onto the whole current viewport. A 1024 x 768 quad at (512, 384)
// covers the screen exactly.
//
// src/layers stands on textures and the floors below; scenes and the show
// stand on it.
#pragma once
#include <cstdint>

// How a layer meets what lies below it (glBlendFunc source, destination).
enum LayerBlend : uint8_t {
    blendOpaque = 0,       // blending off: the quad replaces what is below
    blendAdd = 1,          // (ONE, ONE)
    blendAlpha = 2,        // (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)
    blendAlphaInverse = 3, // (ONE_MINUS_SRC_ALPHA, SRC_ALPHA)
    blendColour = 4,       // (SRC_COLOR, ONE_MINUS_SRC_COLOR)
    // any other value leaves the blend state as it is
};

// How the values move from a key to the next one, with f the fraction of the
// way (0 ... 1).
enum LayerEasing : uint8_t {
    easeLinear = 0, // f
    easeOut = 1,    // sin(f pi/2): fast start, slow arrival
    easeIn = 2,     // 1 - cos(f pi/2): slow start, fast arrival
};

struct LayerKey {
    int32_t time;   // layer time; 1000 is one scene window
    float x;        // centre, layout units from the left edge
    float y;        // centre, layout units from the bottom edge
    uint8_t easing; // LayerEasing, towards the next key
    float angle;    // degrees, counter-clockwise on screen
    float width;    // full size in layout units
    float height;
    float red;      // colour on a 0 ... 255 scale; GL clamps above 255
    float green;
    float blue;
    float alpha;
};

struct Layer {
    uint32_t texture; // GL texture name
    int32_t keyCount; // >= 1
    uint8_t blend;    // LayerBlend
    LayerKey* keys;   // keyCount keys, strictly increasing times
};

struct LayerList {
    int32_t count;  // >= 0
    Layer* layers;  // drawn in order, later layers on top
};

// a + (b - a) e, with e from the easing table; an unknown easing moves
// linearly.
float easeValue(uint8_t easing, float a, float b, float f);

// Draws every layer of the list at layer time t. Before and after its keys a
// layer holds still at its first or last key. A layer without keys draws
// nothing; of two keys with the same time the later one holds at that time.
//
// Leaves: matrix mode projection, holding the last layer's placement
// (ortho x translation x rotation); model-view and texture matrices identity;
// texturing on with the last layer's texture bound; blending as the last layer
// set it; lighting, depth test, alpha test and culling off (also for an empty
// list); the colour of the last layer.
void drawLayerList(const LayerList& list, float t);
