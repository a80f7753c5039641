// Mipmap chains. For the square power-of-two images of the show the chain is
// built here, rows in parallel, and uploaded level by level; each level is
// GLU's own box filter of the level above, (a + b + c + d + 2) / 4 per byte
// of every 2 x 2 block, so the texels are those gluBuild2DMipmaps makes (a
// test compares the two level by level). Any other size goes to GLU itself.
#include "textures/mipmaps.h"

#include "fixedgl/gl.h"
#include "textures/parallel.h"

#include <cstring>
#include <vector>

void uploadMipmapsWithGlu(const WorkImage& image) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
}

namespace {
bool powerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Levels of this many rows or fewer (64 x 64 texels, some 10 us of work)
// are halved on the calling thread: waking the workers costs more there.
constexpr int32_t serialRows = 64;

// Rows begin ... end - 1 of dst (half square) from src (2 half square), RGBA
// bytes, tightly packed.
void halveRows(uint8_t* dst, const uint8_t* src, int32_t half, int32_t begin, int32_t end) {
    const size_t srcRow = static_cast<size_t>(half) * 8;
    for (int32_t y = begin; y < end; ++y) {
        const uint8_t* top = src + static_cast<size_t>(2 * y) * srcRow;
        const uint8_t* bottom = top + srcRow;
        uint8_t* out = dst + static_cast<size_t>(y) * half * 4;
        for (int32_t x = 0; x < half; ++x)
            for (int c = 0; c < 4; ++c) {
                const int32_t i = 8 * x + c;
                out[4 * x + c] = static_cast<uint8_t>((top[i] + top[i + 4] + bottom[i] + bottom[i + 4] + 2) / 4);
            }
    }
}

// dst (size / 2 square) from src (size square).
void halve(uint8_t* dst, const uint8_t* src, int32_t size) {
    const int32_t half = size / 2;
    if (half <= serialRows)
        halveRows(dst, src, half, 0, half);
    else
        parallelRows(half, [=](int32_t begin, int32_t end) { halveRows(dst, src, half, begin, end); });
}
} // namespace

void uploadMipmaps(const WorkImage& image) {
    const int32_t size = image.width;
    if (image.height != size || !powerOfTwo(size) || size > workImageSize || size < 2) {
        uploadMipmapsWithGlu(image);
        return;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
    // Like GLU, the pixels are read as tightly packed rows of `size` texels
    // (the pool's 512-texel stride for the 512-wide images of the show).
    // Two buffers take turns for the levels below.
    static std::vector<uint8_t> levels[2];
    for (auto& level : levels)
        level.resize(static_cast<size_t>(workImageSize / 2) * (workImageSize / 2) * 4);
    const uint8_t* source = image.pixels;
    int32_t level = 0;
    for (int32_t s = size; s > 1; s /= 2) {
        uint8_t* target = levels[level % 2].data();
        halve(target, source, s);
        ++level;
        glTexImage2D(GL_TEXTURE_2D, level, 4, s / 2, s / 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, target);
        source = target;
    }
}
