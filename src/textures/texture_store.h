// Working images, the texture store and the capture texture.
//
// A WorkImage is a 512 x 512 RGBA canvas (byte 0 red ... byte 3 alpha) with a
// fixed row stride of 512 texels; row 0 is the first row in memory and becomes
// the bottom row of the GL texture (t = 0). The pool of 32 images lives for the
// whole run; start-up draws only in images 1 and 2.
//
// src/textures stands on text, core and platform, beside geometry and music,
// which it does not include; layers, scenes and the show stand on it.
#pragma once
#include <cstdint>

constexpr int workImageSize = 512;

struct WorkImage {
    int32_t width;
    int32_t height;
    uint8_t pixels[workImageSize * workImageSize * 4];
};

constexpr int workImageCount = 32;

// Bits 0 ... 3 select red, green, blue, alpha; higher bits are ignored.
using ChannelMask = uint8_t;
// Bits 0-7 red, 8-15 green, 16-23 blue, 24-31 alpha.
using PackedColour = uint32_t;

struct TextureEntry {
    char* key;        // its own 256-byte buffer
    uint32_t glName;
    uint8_t* pixels;  // its own copy of the image's whole pixel array
};

constexpr int textureStoreSize = 100;
struct TextureStore {
    TextureEntry entries[textureStoreSize];
    int32_t count;
};

// The textures' process-wide state, in one record (static storage, zeroed at
// start): the pool of working images, the store of registered textures and
// the GL name of the capture texture.
struct TextureState {
    WorkImage workImages[workImageCount];
    TextureStore store;
    // The 512 x 512 RGBA texture without mipmaps that the scenes' capture
    // fills (createCaptureTexture); 0 until then.
    uint32_t captureTexture;
};
TextureState& textureState();

// Images 1 ... count become 512 x 512 and all zero; image 0 is never reset.
// A count beyond the pool resets images 1 ... 31.
void resetWorkImages(int32_t count);
// One progress step, a CPU copy and a mipmapped GL texture under key (keys
// longer than 255 bytes are cut to 255). Returns false, after the progress
// step, when the table is full or the copies cannot be allocated; nothing is
// written then.
bool registerTexture(const char* key, const WorkImage& image);
// The GL name of the last entry with this key, 0 for a key no entry holds.
uint32_t findTexture(const char* key);
// The anisotropy registration gives every texture: the driver's largest,
// except on software rasterisers that stall with it (there 1).
float textureAnisotropy();
// The entry of the last registration under key, or nullptr.
const TextureEntry* findTextureEntry(const char* key);

// Creates the capture texture (textureState().captureTexture) all black.
void createCaptureTexture();

// One progress step of the texture code: the progress display's, unless a
// test or benchmark leaves the display out (show/test_hooks.h, where the
// other hooks of the store are).
void textureProgressStep();
