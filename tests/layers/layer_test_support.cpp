#include "layer_test_support.h"

#include <GL/gl.h>
#include <cmath>

uint32_t solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t texels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        texels[4 * i] = r;
        texels[4 * i + 1] = g;
        texels[4 * i + 2] = b;
        texels[4 * i + 3] = a;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return name;
}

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
