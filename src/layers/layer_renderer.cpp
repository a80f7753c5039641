// The layer renderer: key interpolation and one quad per layer.
#include "layers/layers.h"

#include "core/maths.h"
#include "fixedgl/gl.h"

#include <cmath>

namespace {
// pi as a 32-bit float, widened: the easing curves use this value.
constexpr double pi32 = static_cast<double>(3.1415927f);

void setBlend(uint8_t blend) {
    switch (blend) {
    case blendOpaque:
        glDisable(GL_BLEND);
        break;
    case blendAdd:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case blendAlpha:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case blendAlphaInverse:
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
        break;
    case blendColour:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
        break;
    default:
        break; // the blend state stays as it is
    }
}
} // namespace

float easeValue(uint8_t easing, float a, float b, float f) {
    double e = f;
    if (easing == easeOut)
        e = maths::sin(f * pi32 / 2);
    else if (easing == easeIn)
        e = 1 - maths::sin(pi32 / 2 + f * pi32 / 2);
    return static_cast<float>(a + (static_cast<double>(b) - a) * e);
}

void drawLayerList(const LayerList& list, float t) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    for (int32_t i = 0; i < list.count; ++i) {
        const Layer& layer = list.layers[i];
        // The lists never hold a layer without keys; one would have nothing
        // to draw, so it is passed over rather than read out of bounds.
        if (layer.keyCount < 1 || !layer.keys)
            continue;
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, 1024, 0, 768);
        setBlend(layer.blend);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, layer.texture);

        // One scan: lo is the last key at or before t (0 if none), hi the
        // first key at or after t (the last key if none).
        int32_t last = layer.keyCount - 1;
        int32_t lo = 0;
        int32_t hi = last;
        bool hiFound = false;
        for (int32_t k = 0; k < layer.keyCount; ++k) {
            float keyTime = static_cast<float>(layer.keys[k].time);
            if (keyTime <= t)
                lo = k;
            if (!hiFound && keyTime >= t) {
                hi = k;
                hiFound = true;
            }
        }
        const LayerKey& a = layer.keys[lo];
        const LayerKey& b = layer.keys[hi];
        // Two keys with one time (which the lists never hold) would divide
        // by zero; the layer then stands at the later of them.
        float f = 0;
        if (lo != hi && a.time != b.time)
            f = static_cast<float>((static_cast<double>(t) - a.time) / (static_cast<double>(b.time) - a.time));
        auto value = [&](float LayerKey::*field) { return easeValue(a.easing, a.*field, b.*field, f); };
        float x = value(&LayerKey::x);
        float y = value(&LayerKey::y);
        float angle = value(&LayerKey::angle);
        float w = value(&LayerKey::width) / 2;
        float h = value(&LayerKey::height) / 2;
        glColor4f(value(&LayerKey::red) / 255, value(&LayerKey::green) / 255, value(&LayerKey::blue) / 255,
                  value(&LayerKey::alpha) / 255);
        glTranslatef(x, y, 0);
        glRotatef(angle, 0, 0, 1);
        // s runs left to right and t bottom to top, so images stored bottom
        // row first stand upright.
        glBegin(GL_QUADS);
        glTexCoord2f(1, 1);
        glVertex2f(w, h);
        glTexCoord2f(1, 0);
        glVertex2f(w, -h);
        glTexCoord2f(0, 0);
        glVertex2f(-w, -h);
        glTexCoord2f(0, 1);
        glVertex2f(-w, h);
        glEnd();
    }
}
