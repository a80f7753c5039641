/*
 * Draws layer lists on an 800 x 600 viewport and samples the pixels read back, with picked keys
 * looked up as white and the rest as clear.
 */
#include "fixedgl/gl.h"
#include "layer_test_support.h"

#include <cmath>

uint32_t whiteTexture() {
    static uint32_t name = solidTexture(255, 255, 255, 255);
    return name;
}

uint32_t clearTexture() {
    static uint32_t name = solidTexture(0, 0, 0, 0);
    return name;
}

std::set<std::string> visibleKeys;
std::set<std::string> askedKeys;

uint32_t pickedLookup(const char* key) {
    askedKeys.insert(key);
    return visibleKeys.count(key) ? whiteTexture() : clearTexture();
}

Rgba layoutPixel(const std::vector<Rgba>& screen, float x, float y) {
    // The row falls as y rises: layout (512, 384) gives column 400 and row 300.
    int column = static_cast<int>(std::floor(x * 800.0f / 1024.0f));
    int row = static_cast<int>(std::floor(600.0f - y * 600.0f / 768.0f));
    return screenPixel(screen, column, row);
}

std::vector<Rgba> drawOn(float r, float g, float b, const LayerList& list, float t) {
    glViewport(0, 0, 800, 600);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawLayerList(list, t);
    return readScreen();
}
