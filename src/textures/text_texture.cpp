/*
 * Draws text by rasterising coverage for the whole image, then merging it in one 32-bit word per
 * texel. The mask and colour are worked into small tables first, so the pixel loop needs no test
 * per channel. Selected channels are replaced rather than blended, so they drop to zero where
 * coverage is zero.
 */
#include "textures/text_texture.h"

#include "platform/text_raster/text_raster.h"
#include "textures/image_ops.h"
#include "textures/parallel.h"

#include <cstring>
#include <vector>

using namespace imageops;

bool renderText(WorkImage& image, ChannelMask mask, const char* face, int32_t height, int32_t weight, bool italic,
                int32_t x, int32_t y, uint32_t align, const char* text, PackedColour colour) {
    if ((mask & channelBits) == 0 || !validSize(image))
        return true;
    const int32_t w = image.width, h = image.height;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
    TextRasterRequest request{face, height, weight, italic, x, y, align, text};
    bool drawn = rasteriseText(coverage.data(), w, h, request);
    // The texel each coverage value makes, as the bytes lie in memory, and
    // which of those bytes the mask lets through.
    uint8_t texels[256][4];
    uint8_t keep[4];
    for (int c = 0; c < 4; ++c) {
        uint32_t byte = (colour >> (8 * c)) & 0xFF;
        // With mask 8 (alpha alone) keep is FF FF FF 00 and each table entry is 0, 0, 0, alpha.
        keep[c] = (mask & (1 << c)) ? 0x00 : 0xFF;
        for (uint32_t v = 0; v < 256; ++v)
            texels[v][c] = (mask & (1 << c)) ? static_cast<uint8_t>(v * byte / 255) : 0;
    }
    uint32_t keepBits;
    // Copied bytewise like the texels, so the word lines up with them on either byte order.
    std::memcpy(&keepBits, keep, 4);
    parallelRows(h, [&](int32_t begin, int32_t end) {
        for (int32_t r = begin; r < end; ++r) {
            const uint8_t* cov = &coverage[static_cast<size_t>(r) * w];
            uint8_t* row = texel(image, 0, r);
            for (int32_t c = 0; c < w; ++c) {
                uint32_t old, add;
                std::memcpy(&old, row + 4 * c, 4);
                std::memcpy(&add, texels[cov[c]], 4);
                // The selected bytes are cleared first and the unselected table bytes are 0, so
                // the OR never mixes old and new bits.
                old = (old & keepBits) | add;
                std::memcpy(row + 4 * c, &old, 4);
            }
        }
    });
    return drawn;
}
