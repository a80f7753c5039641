// Helpers shared by the generators and filters (not part of their interface).
#pragma once
#include "textures/texture_store.h"

#include <cstddef>

namespace imageops {

constexpr ChannelMask channelBits = 15;

inline bool validSize(const WorkImage& image) {
    return image.width >= 1 && image.height >= 1 && image.width <= workImageSize && image.height <= workImageSize;
}

inline uint8_t* texel(WorkImage& image, int32_t x, int32_t y) {
    return image.pixels + (static_cast<size_t>(y) * workImageSize + x) * 4;
}
inline const uint8_t* texel(const WorkImage& image, int32_t x, int32_t y) {
    return image.pixels + (static_cast<size_t>(y) * workImageSize + x) * 4;
}

inline uint8_t clampByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Writes value into the selected channels of one texel.
inline void writeMasked(uint8_t* p, ChannelMask mask, uint8_t value) {
    for (int c = 0; c < 4; ++c)
        if (mask & (1 << c))
            p[c] = value;
}

} // namespace imageops
