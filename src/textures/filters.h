// Image filters and blends: wrap-around Gaussian blurs, high-pass, emboss,
// contrast stretch, gradient map and two blends with eight modes. Each writes
// only the selected channels of dst; source and destination may be the same
// image. Integer byte arithmetic with truncating division. Images whose size
// is outside 1 ... 512 are left alone.
#pragma once
#include "textures/texture_store.h"

// The Gaussian kernel of one sigma: taps k[i] = nearestInt(256 exp(-i^2 /
// (2 sigma^2))), the divisor 2 (k[0] + ... + k[128]) - 256 of all 129 taps,
// and the reach, how many taps exceed 32 (at most 128, so taps 1 ... reach
// exist). A pass sums the taps 1 ... reach but divides by the whole divisor,
// so every blur darkens slightly.
constexpr int kernelTaps = 129;
struct BlurKernel {
    int32_t taps[kernelTaps];
    int32_t divisor;
    int32_t reach;
};
BlurKernel blurKernel(float sigma);

// One progress step each. Size condition: src is dst turned (src width =
// dst height, src height = dst width); otherwise nothing is written.
void blurRows(WorkImage& dst, ChannelMask mask, const WorkImage& src, float sigma);
void blurColumns(WorkImage& dst, ChannelMask mask, const WorkImage& src, float sigma);
// Columns then rows; two progress steps, none with mask 0.
void blur(WorkImage& dst, ChannelMask mask, const WorkImage& src, float sigma);
// dst = clamp(dst - blur(src) + 127): dst's own values, not src's. Two
// progress steps, none with mask 0.
void highPass(WorkImage& dst, ChannelMask mask, const WorkImage& src, float sigma);
// clamp(dx + dy + 128) of one channel (0 ... 3) with wrapped neighbours. One
// progress step.
void emboss(WorkImage& dst, ChannelMask mask, const WorkImage& src, int32_t channel);
// Stretches the sum of the selected channels onto low ... high, keeping their
// ratios. Nothing when the sum is flat. No progress step.
void normalise(WorkImage& dst, ChannelMask mask, const WorkImage& src, int32_t low, int32_t high);
// Maps one channel of src (0 ... 3) onto the gradient lowColour ... highColour.
void colourise(WorkImage& dst, ChannelMask mask, const WorkImage& src, int32_t channel, PackedColour lowColour,
               PackedColour highColour);

// x from a, y from b.
enum class BlendMode : int32_t {
    Add = 1,       // min(x + y, 255)
    Subtract = 2,  // max(x - y, 0)
    Replace = 3,   // y
    Multiply = 4,  // x y div 255
    Screen = 5,    // 255 - (255 - x)(255 - y) div 255
    Darken = 6,    // min(x, y)
    Lighten = 7,   // max(x, y)
    HardLight = 8, // y >= 128: x + (y - 128)(255 - x) div 127, else x y div 127
};
// The blend of two bytes; a mode outside 1 ... 8 gives x.
int32_t blendValue(BlendMode mode, int32_t x, int32_t y);

// Channel by channel: dst = ((255 - opacity) x + opacity mode(x, y)) div 255.
// Opacity is clamped to 0 ... 255. One progress step.
void blendImages(BlendMode mode, WorkImage& dst, ChannelMask mask, const WorkImage& a, const WorkImage& b,
                 int32_t opacity);
// The same from channelA of a and channelB of b, the result into every
// selected channel. One progress step.
void blendChannels(BlendMode mode, WorkImage& dst, ChannelMask mask, const WorkImage& a, int32_t channelA,
                   const WorkImage& b, int32_t channelB, int32_t opacity);
