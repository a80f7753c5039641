/*
 * Rasterises text into a coverage buffer, then turns coverage into channel bytes through a table
 * built once per call. Masked channels are overwritten across the image's width and height, not
 * blended; the others keep their bytes.
 */
#include "textures/text.h"

#include "platform/text_raster.h"
#include "textures/image_ops.h"
#include "textures/parallel.h"

#include <vector>

using namespace imageops;

bool renderText(WorkImage& image, ChannelMask mask, const char* face, int32_t height, int32_t weight, bool italic,
                int32_t x, int32_t y, uint32_t align, const char* text, PackedColour colour) {
    // An empty mask or a rejected size counts as success and leaves the image untouched.
    if ((mask & channelBits) == 0 || !validSize(image))
        return true;
    const int32_t w = image.width, h = image.height;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
    TextRasterRequest request{face, height, weight, italic, x, y, align, text};
    bool drawn = rasteriseText(coverage.data(), w, h, request);
    // coverage x byte div 255 for every coverage value and channel.
    uint8_t scaled[4][256];
    for (int c = 0; c < 4; ++c) {
        uint32_t byte = (colour >> (8 * c)) & 0xFF;
        // Coverage 255 gives the colour byte itself; coverage 128 with byte 128 gives 16384 / 255
        // = 64.
        for (uint32_t v = 0; v < 256; ++v)
            scaled[c][v] = static_cast<uint8_t>(v * byte / 255);
    }
    parallelRows(h, [&](int32_t begin, int32_t end) {
        for (int32_t r = begin; r < end; ++r)
            for (int32_t c = 0; c < w; ++c) {
                // Coverage is packed w to a row, unlike the image's fixed stride.
                uint8_t cov = coverage[static_cast<size_t>(r) * w + c];
                uint8_t* p = texel(image, c, r);
                for (int k = 0; k < 4; ++k)
                    if (mask & (1 << k))
                        p[k] = scaled[k][cov];
            }
    });
    return drawn;
}
