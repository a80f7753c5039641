// Image filters and blends.
//
//  - kernel
//  - blur passes (rows, columns), blur, highPass
//  - emboss, normalise, colourise
//  - blends
//
// The blur passes run on float planes: every product and sum is an integer
// below 2^24 (at most 255 x 65792), so float holds them exactly, and the
// quotient by a divisor below 2^17 truncates to the same value as integer
// division. That keeps the passes exact and lets them run four lanes at a time.
// Every operation reads all its sources before it writes, so src and dst
// may be the same image.
#include "textures/filters.h"

#include "core/maths.h"
#include "core/state.h"
#include "textures/image_ops.h"
#include "textures/parallel.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace imageops;

BlurKernel blurKernel(float sigma) {
    BlurKernel kernel{};
    kernel.taps[0] = 256; // exp(0), and no 0 / 0 when sigma is 0
    int32_t sum = 256;
    kernel.reach = 1;
    const float twoSigmaSquared = 2.0f * sigma * sigma;
    for (int i = 1; i < kernelTaps; ++i) {
        int32_t tap = twoSigmaSquared > 0.0f
                          ? nearestInt(256.0f * maths::exp(-static_cast<float>(i * i) / twoSigmaSquared))
                          : 0;
        kernel.taps[i] = tap;
        sum += tap;
        if (tap > 32)
            ++kernel.reach;
    }
    kernel.divisor = 2 * sum - 256;
    // A pass reads taps 1 ... reach; a very wide sigma would count all 129.
    if (kernel.reach > kernelTaps - 1)
        kernel.reach = kernelTaps - 1;
    return kernel;
}

namespace {

int32_t selectedChannels(ChannelMask mask, int32_t list[4]) {
    int32_t n = 0;
    for (int c = 0; c < 4; ++c)
        if (mask & (1 << c))
            list[n++] = c;
    return n;
}

bool turned(const WorkImage& dst, const WorkImage& src) {
    return validSize(dst) && validSize(src) && src.width == dst.height && src.height == dst.width;
}
bool sameSize(const WorkImage& a, const WorkImage& b) {
    return validSize(a) && validSize(b) && a.width == b.width && a.height == b.height;
}

// One channel of an image as floats, 512 floats a row.
using Plane = std::vector<float>;

// The temporaries of the passes are kept from call to call (main thread
// only): fresh megabytes for every pass cost more in page faults than the
// pass itself.
Plane* scratchPlanes() {
    static Plane planes[4];
    return planes;
}

void extractPlanes(const WorkImage& src, const int32_t* channels, int32_t n, Plane* planes) {
    for (int32_t i = 0; i < n; ++i)
        planes[i].resize(static_cast<size_t>(workImageSize) * workImageSize);
    const int32_t width = src.width;
    parallelRows(src.height, [&, n, width](int32_t begin, int32_t end) {
        for (int32_t i = 0; i < n; ++i) {
            float* plane = planes[i].data();
            const int32_t c = channels[i];
            for (int32_t y = begin; y < end; ++y) {
                const uint8_t* s = texel(src, 0, y) + c;
                float* out = plane + static_cast<size_t>(y) * workImageSize;
                for (int32_t x = 0; x < width; ++x)
                    out[x] = s[4 * x];
            }
        }
    });
}

// acc / divisor, truncated, as a byte; exact for the ranges above.
inline uint8_t quotient(float acc, float divisor) { return static_cast<uint8_t>(static_cast<int32_t>(acc / divisor)); }

// Four lanes of the same float operations as the scalar loops (no fused
// multiply-add: the build turns contraction off), so results are identical.
using Float4 = float __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// acc[x] = 256 centre[x] for x < n.
inline void startSum(float* acc, const float* centre, int32_t n) {
    const Float4 k = {256.0f, 256.0f, 256.0f, 256.0f};
    int32_t x = 0;
    for (; x + 4 <= n; x += 4)
        store4(acc + x, k * load4(centre + x));
    for (; x < n; ++x)
        acc[x] = 256.0f * centre[x];
}

// out[4 x] = acc[x] / divisor, truncated, for x < n (one channel of a row).
inline void storeQuotients(uint8_t* out, const float* acc, float divisor, int32_t n) {
    using Int4 = int32_t __attribute__((vector_size(16)));
    const Float4 d = {divisor, divisor, divisor, divisor};
    int32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        Int4 q = __builtin_convertvector(load4(acc + x) / d, Int4);
        out[4 * x] = static_cast<uint8_t>(q[0]);
        out[4 * x + 4] = static_cast<uint8_t>(q[1]);
        out[4 * x + 8] = static_cast<uint8_t>(q[2]);
        out[4 * x + 12] = static_cast<uint8_t>(q[3]);
    }
    for (; x < n; ++x)
        out[4 * x] = quotient(acc[x], divisor);
}

// acc[x] += k (a[x] + b[x]) for x < n.
inline void addTapPair(float* acc, const float* a, const float* b, float k, int32_t n) {
    const Float4 kv = {k, k, k, k};
    int32_t x = 0;
    for (; x + 4 <= n; x += 4)
        store4(acc + x, load4(acc + x) + kv * (load4(a + x) + load4(b + x)));
    for (; x < n; ++x)
        acc[x] += k * (a[x] + b[x]);
}

// The along-rows pass, wrapping with & (w - 1) for the source width w.
void rowsPass(WorkImage& dst, ChannelMask mask, const WorkImage& src, const BlurKernel& kernel) {
    int32_t channels[4];
    int32_t n = selectedChannels(mask, channels);
    if (n == 0 || !turned(dst, src))
        return;
    const int32_t w = src.width, reach = kernel.reach;
    const int32_t outWidth = dst.width;
    const float divisor = static_cast<float>(kernel.divisor);
    float taps[kernelTaps];
    for (int i = 0; i < kernelTaps; ++i)
        taps[i] = static_cast<float>(kernel.taps[i]);
    // Each output row reads only its own source row, so all its selected
    // channels are read into padded buffers before the same row is written.
    const int32_t paddedWidth = outWidth + 2 * reach;
    const int32_t shift = w * ((reach + w - 1) / w + 1); // keeps j - reach + shift positive
    parallelRows(dst.height, [&, n, w, reach, outWidth, paddedWidth, shift, divisor](int32_t begin, int32_t end) {
        std::vector<float> padded(static_cast<size_t>(paddedWidth) * n);
        std::vector<float> acc(outWidth);
        std::vector<int32_t> columnOf(paddedWidth);
        for (int32_t j = 0; j < paddedWidth; ++j)
            columnOf[j] = (j - reach + shift) & (w - 1);
        for (int32_t y = begin; y < end; ++y) {
            const uint8_t* srcRow = texel(src, 0, y);
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t* s = srcRow + channels[i];
                float* p = padded.data() + static_cast<size_t>(i) * paddedWidth;
                for (int32_t j = 0; j < paddedWidth; ++j)
                    p[j] = s[4 * columnOf[j]];
            }
            uint8_t* dstRow = texel(dst, 0, y);
            for (int32_t i = 0; i < n; ++i) {
                const float* centre = padded.data() + static_cast<size_t>(i) * paddedWidth + reach;
                float* sum = acc.data();
                startSum(sum, centre, outWidth);
                for (int32_t t = 1; t <= reach; ++t)
                    addTapPair(sum, centre + t, centre - t, taps[t], outWidth);
                storeQuotients(dstRow + channels[i], sum, divisor, outWidth);
            }
        }
    });
}

// The along-columns pass, wrapping with & (h - 1) for the source height h.
void columnsPass(WorkImage& dst, ChannelMask mask, const WorkImage& src, const BlurKernel& kernel) {
    int32_t channels[4];
    int32_t n = selectedChannels(mask, channels);
    if (n == 0 || !turned(dst, src))
        return;
    Plane* planes = scratchPlanes();
    extractPlanes(src, channels, n, planes);
    const int32_t h = src.height, reach = kernel.reach;
    const int32_t outWidth = dst.width;
    const float divisor = static_cast<float>(kernel.divisor);
    float taps[kernelTaps];
    for (int i = 0; i < kernelTaps; ++i)
        taps[i] = static_cast<float>(kernel.taps[i]);
    parallelRows(dst.height, [&](int32_t begin, int32_t end) {
        std::vector<float> acc(outWidth);
        for (int32_t y = begin; y < end; ++y)
            for (int32_t i = 0; i < n; ++i) {
                const float* plane = planes[i].data();
                auto row = [&](int32_t r) { return plane + static_cast<size_t>(r & (h - 1)) * workImageSize; };
                startSum(acc.data(), row(y), outWidth);
                for (int32_t t = 1; t <= reach; ++t)
                    addTapPair(acc.data(), row(y + t), row(y - t + h * ((t + h - 1) / h + 1)), taps[t], outWidth);
                storeQuotients(texel(dst, 0, y) + channels[i], acc.data(), divisor, outWidth);
            }
    });
}

// The intermediate canvas of blur and highPass, turned against src so the
// columns pass into it and the rows pass out of it both meet their size
// condition. Its pixels start undefined (whatever the last call left).
WorkImage* intermediateFor(const WorkImage& src) {
    static std::unique_ptr<WorkImage> canvas = std::make_unique<WorkImage>();
    canvas->width = src.height;
    canvas->height = src.width;
    return canvas.get();
}

} // namespace

void blurRows(WorkImage& dst, ChannelMask mask, const WorkImage& src, float sigma) {
    textureProgressStep();
    rowsPass(dst, mask, src, blurKernel(sigma));
}

void blurColumns(WorkImage& dst, ChannelMask mask, const WorkImage& src, float sigma) {
    textureProgressStep();
    columnsPass(dst, mask, src, blurKernel(sigma));
}

void blur(WorkImage& dst, ChannelMask mask, const WorkImage& src, float sigma) {
    if ((mask & channelBits) == 0)
        return;
    WorkImage* canvas = intermediateFor(src);
    blurColumns(*canvas, mask, src, sigma);
    blurRows(dst, mask, *canvas, sigma);
}

void highPass(WorkImage& dst, ChannelMask mask, const WorkImage& src, float sigma) {
    if ((mask & channelBits) == 0)
        return;
    WorkImage* canvas = intermediateFor(src);
    blurColumns(*canvas, mask, src, sigma);
    blurRows(*canvas, mask, *canvas, sigma);
    if (!turned(dst, src) || !sameSize(dst, *canvas))
        return;
    int32_t channels[4];
    int32_t n = selectedChannels(mask, channels);
    const WorkImage& blurred = *canvas;
    parallelRows(dst.height, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y)
            for (int32_t x = 0; x < dst.width; ++x) {
                uint8_t* p = texel(dst, x, y);
                const uint8_t* b = texel(blurred, x, y);
                for (int32_t i = 0; i < n; ++i)
                    p[channels[i]] = clampByte(int32_t{p[channels[i]]} - b[channels[i]] + 127);
            }
    });
}

void emboss(WorkImage& dst, ChannelMask mask, const WorkImage& src, int32_t channel) {
    textureProgressStep();
    if ((mask & channelBits) == 0 || !sameSize(dst, src) || channel < 0 || channel > 3)
        return;
    const int32_t w = src.width, h = src.height;
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            plane[static_cast<size_t>(y) * w + x] = texel(src, x, y)[channel];
    auto at = [&](int32_t x, int32_t y) { return int32_t{plane[static_cast<size_t>(y) * w + x]}; };
    parallelRows(h, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y)
            for (int32_t x = 0; x < w; ++x) {
                int32_t dx = at((x + 1) % w, y) - at((x - 1 + w) % w, y);
                int32_t dy = at(x, (y + 1) % h) - at(x, (y - 1 + h) % h);
                writeMasked(texel(dst, x, y), mask, clampByte(dx + dy + 128));
            }
    });
}

void normalise(WorkImage& dst, ChannelMask mask, const WorkImage& src, int32_t low, int32_t high) {
    int32_t channels[4];
    const int32_t n = selectedChannels(mask, channels);
    if (n == 0 || !sameSize(dst, src))
        return;
    // The extremes of the sums, row by row in parallel, then over the rows.
    std::vector<int32_t> rowMax(src.height, 0), rowMin(src.height, n * 255);
    const int32_t srcWidth = src.width;
    parallelRows(src.height, [&, n, srcWidth](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y) {
            const uint8_t* p = texel(src, 0, y);
            int32_t hi = 0, lo = n * 255;
            for (int32_t x = 0; x < srcWidth; ++x, p += 4) {
                int32_t sum = 0;
                for (int32_t i = 0; i < n; ++i)
                    sum += p[channels[i]];
                hi = sum > hi ? sum : hi;
                lo = sum < lo ? sum : lo;
            }
            rowMax[y] = hi;
            rowMin[y] = lo;
        }
    });
    int32_t maxS = 0, minS = n * 255;
    for (int32_t y = 0; y < src.height; ++y) {
        maxS = rowMax[y] > maxS ? rowMax[y] : maxS;
        minS = rowMin[y] < minS ? rowMin[y] : minS;
    }
    if (minS == maxS)
        return;
    // k depends on the sum alone: one table entry per possible sum.
    const int64_t range = maxS - minS;
    const uint8_t lowByte = clampByte(low);
    std::vector<int64_t> kn(static_cast<size_t>(n) * 255 + 1);
    bool small = true; // every src x k x n fits in 32 bits
    for (int32_t sum = 0; sum <= n * 255; ++sum) {
        kn[sum] = ((sum - minS) * (int64_t{high} - low) / range + low) * n;
        small &= kn[sum] > -(int64_t{1} << 22) && kn[sum] < (int64_t{1} << 22);
    }
    const int32_t width = dst.width;
    parallelRows(dst.height, [&, n, width, small, lowByte](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y) {
            const uint8_t* p = texel(src, 0, y);
            uint8_t* q = texel(dst, 0, y);
            for (int32_t x = 0; x < width; ++x, p += 4, q += 4) {
                uint8_t values[4];
                int32_t sum = 0;
                for (int32_t i = 0; i < n; ++i)
                    sum += values[i] = p[channels[i]];
                if (sum == 0) {
                    for (int32_t i = 0; i < n; ++i)
                        q[channels[i]] = lowByte;
                    continue;
                }
                if (small) {
                    const int32_t k = static_cast<int32_t>(kn[sum]);
                    for (int32_t i = 0; i < n; ++i)
                        q[channels[i]] = clampByte(values[i] * k / sum);
                } else {
                    for (int32_t i = 0; i < n; ++i)
                        q[channels[i]] = clampByte(values[i] * kn[sum] / sum);
                }
            }
        }
    });
}

void colourise(WorkImage& dst, ChannelMask mask, const WorkImage& src, int32_t channel, PackedColour lowColour,
               PackedColour highColour) {
    if ((mask & channelBits) == 0 || !sameSize(dst, src) || channel < 0 || channel > 3)
        return;
    // The gradient has only 256 entries.
    uint8_t gradient[256][4];
    for (int32_t t = 0; t < 256; ++t)
        for (int c = 0; c < 4; ++c) {
            int32_t lowByte = (lowColour >> (8 * c)) & 0xFF, highByte = (highColour >> (8 * c)) & 0xFF;
            gradient[t][c] = static_cast<uint8_t>(((255 - t) * lowByte + t * highByte) / 255);
        }
    parallelRows(dst.height, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y)
            for (int32_t x = 0; x < dst.width; ++x) {
                const uint8_t* colour = gradient[texel(src, x, y)[channel]];
                uint8_t* q = texel(dst, x, y);
                for (int c = 0; c < 4; ++c)
                    if (mask & (1 << c))
                        q[c] = colour[c];
            }
    });
}

int32_t blendValue(BlendMode mode, int32_t x, int32_t y) {
    switch (mode) {
    case BlendMode::Add: return x + y < 255 ? x + y : 255;
    case BlendMode::Subtract: return x - y > 0 ? x - y : 0;
    case BlendMode::Replace: return y;
    case BlendMode::Multiply: return x * y / 255;
    case BlendMode::Screen: return 255 - (255 - x) * (255 - y) / 255;
    case BlendMode::Darken: return x < y ? x : y;
    case BlendMode::Lighten: return x > y ? x : y;
    case BlendMode::HardLight: return y >= 128 ? x + (y - 128) * (255 - x) / 127 : x * y / 127;
    }
    return x;
}

namespace {
// mix[x][y]: the blended, opacity-weighted result for every pair of bytes.
using BlendTable = std::vector<uint8_t>;
BlendTable blendTable(BlendMode mode, int32_t opacity) {
    BlendTable table(256 * 256);
    for (int32_t x = 0; x < 256; ++x)
        for (int32_t y = 0; y < 256; ++y)
            table[x * 256 + y] = clampByte(((255 - opacity) * x + opacity * blendValue(mode, x, y)) / 255);
    return table;
}
int32_t clampOpacity(int32_t opacity) { return opacity < 0 ? 0 : opacity > 255 ? 255 : opacity; }
} // namespace

void blendImages(BlendMode mode, WorkImage& dst, ChannelMask mask, const WorkImage& a, const WorkImage& b,
                 int32_t opacity) {
    textureProgressStep();
    if ((mask & channelBits) == 0 || !sameSize(dst, a) || !sameSize(dst, b))
        return;
    if (mode == BlendMode::Add && opacity >= 255 && (mask & channelBits) == channelBits) {
        // The accumulation of the text lines: a plain saturating add of
        // every byte, the same values as the table below gives.
        parallelRows(dst.height, [&](int32_t begin, int32_t end) {
            for (int32_t y = begin; y < end; ++y) {
                using Byte16 = uint8_t __attribute__((vector_size(16)));
                const uint8_t* pa = texel(a, 0, y);
                const uint8_t* pb = texel(b, 0, y);
                uint8_t* q = texel(dst, 0, y);
                const int32_t bytes = dst.width * 4;
                int32_t i = 0;
                for (; i + 16 <= bytes; i += 16) {
                    Byte16 va, vb;
                    std::memcpy(&va, pa + i, 16);
                    std::memcpy(&vb, pb + i, 16);
                    Byte16 v = va + vb;
                    v |= (Byte16)(v < va); // a carry out saturates to 255
                    std::memcpy(q + i, &v, 16);
                }
                for (; i < bytes; ++i) {
                    int32_t v = pa[i] + pb[i];
                    q[i] = static_cast<uint8_t>(v < 255 ? v : 255);
                }
            }
        });
        return;
    }
    const BlendTable table = blendTable(mode, clampOpacity(opacity));
    parallelRows(dst.height, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y)
            for (int32_t x = 0; x < dst.width; ++x) {
                const uint8_t* pa = texel(a, x, y);
                const uint8_t* pb = texel(b, x, y);
                uint8_t out[4];
                for (int c = 0; c < 4; ++c)
                    out[c] = table[pa[c] * 256 + pb[c]];
                uint8_t* q = texel(dst, x, y);
                for (int c = 0; c < 4; ++c)
                    if (mask & (1 << c))
                        q[c] = out[c];
            }
    });
}

void blendChannels(BlendMode mode, WorkImage& dst, ChannelMask mask, const WorkImage& a, int32_t channelA,
                   const WorkImage& b, int32_t channelB, int32_t opacity) {
    textureProgressStep();
    if ((mask & channelBits) == 0 || !sameSize(dst, a) || !sameSize(dst, b) || channelA < 0 || channelA > 3 ||
        channelB < 0 || channelB > 3)
        return;
    const BlendTable table = blendTable(mode, clampOpacity(opacity));
    parallelRows(dst.height, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y)
            for (int32_t x = 0; x < dst.width; ++x) {
                uint8_t out = table[texel(a, x, y)[channelA] * 256 + texel(b, x, y)[channelB]];
                writeMasked(texel(dst, x, y), mask, out);
            }
    });
}
