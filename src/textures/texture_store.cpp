// The pool of working images, the texture store and the capture texture.
//
//  - pool and reset
//  - registration: progress step, CPU copy, trilinear + anisotropic GL texture
//  - lookup by key (the later entry wins)
//  - capture texture
#include "textures/texture_store.h"

#include "bitmap_font/progress_display.h"
#include "core/allocation.h"
#include "fixedgl/gl.h"
#include "textures/mipmaps.h"
#include "textures/parallel.h"

#include <cstdlib>
#include <cstring>
#include <new>

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace {
// What the floors above see (textureState), and the progress step that each
// registration makes, which tests replace.
struct TextureStoreState {
    TextureState shared;
    void (*progressStep)() = showProgress;
};
TextureStoreState textureRecord;
} // namespace

TextureState& textureState() { return textureRecord.shared; }

void textureProgressStep() { textureRecord.progressStep(); }

// A hook of show/test_hooks.h.
void (*setTextureProgressStep(void (*step)()))() {
    void (*replaced)() = textureRecord.progressStep;
    textureRecord.progressStep = step ? step : showProgress;
    return replaced;
}

namespace {
constexpr int keyBufferSize = 256;
constexpr size_t pixelBytes = sizeof(WorkImage::pixels);
} // namespace

void resetWorkImages(int32_t count) {
    if (count > workImageCount - 1)
        count = workImageCount - 1;
    if (count < 1)
        return;
    for (int32_t i = 1; i <= count; ++i) {
        textureState().workImages[i].width = workImageSize;
        textureState().workImages[i].height = workImageSize;
    }
    // Rows of all the images at once, spread over the cores.
    constexpr size_t rowBytes = pixelBytes / workImageSize;
    parallelRows(count * workImageSize, [](int32_t begin, int32_t end) {
        for (int32_t r = begin; r < end; ++r)
            std::memset(textureState().workImages[1 + r / workImageSize].pixels + (r % workImageSize) * rowBytes, 0, rowBytes);
    });
}

bool registerTexture(const char* key, const WorkImage& image) {
    textureProgressStep();
    if (textureState().store.count >= textureStoreSize)
        return false;

    char* keyCopy = new (std::nothrow) char[keyBufferSize];
    uint8_t* pixelCopy = new (std::nothrow) uint8_t[pixelBytes];
    if (!keyCopy || !pixelCopy) {
        delete[] keyCopy;
        delete[] pixelCopy;
        return false;
    }
    std::strncpy(keyCopy, key ? key : "", keyBufferSize - 1);
    keyCopy[keyBufferSize - 1] = 0;
    // One thread: the copy is the first touch of a fresh megabyte, and
    // threads that fault in pages of one page table take turns at its lock,
    // so more of them only spend more processor time on the same wall time.
    std::memcpy(pixelCopy, image.pixels, pixelBytes);

    TextureEntry& entry = textureState().store.entries[textureState().store.count];
    entry.key = keyCopy;
    entry.pixels = pixelCopy;
    GLuint name = 0;
    glGenTextures(1, &name);
    entry.glName = name;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Every texture gets the largest anisotropy the driver offers; without
    // the extension both calls only raise a GL error nobody reads.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, textureAnisotropy());
    uploadMipmaps(image);
    ++textureState().store.count;
    return true;
}

float textureAnisotropy() {
    GLfloat anisotropy = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    // Mesa's software rasterisers offer 16 but, at any setting above 1, spend
    // seconds to minutes on some sphere-mapped sliver triangles of the chrome
    // meshes, so whole scene windows are skipped. They get plain trilinear
    // filtering; every other driver its largest anisotropy.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer && (std::strncmp(renderer, "llvmpipe", 8) == 0 || std::strncmp(renderer, "softpipe", 8) == 0))
        return 1.0f;
    return anisotropy;
}

const TextureEntry* findTextureEntry(const char* key) {
    // No early exit: when two entries share a key, the later one wins.
    const TextureEntry* found = nullptr;
    if (!key)
        return nullptr;
    for (int32_t i = 0; i < textureState().store.count; ++i)
        if (std::strcmp(textureState().store.entries[i].key, key) == 0)
            found = &textureState().store.entries[i];
    return found;
}

uint32_t findTexture(const char* key) {
    const TextureEntry* entry = findTextureEntry(key);
    return entry ? entry->glName : 0;
}

void createCaptureTexture() {
    glEnable(GL_TEXTURE_2D);
    GLuint name = 0;
    glGenTextures(1, &name);
    textureState().captureTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Cleared, so the first frames that draw it before any capture show black.
    void* scratch = allocateZeroed<unsigned char>(pixelBytes);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, workImageSize, workImageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch);
    std::free(scratch);
}

void releaseTextureStore() {
    for (int32_t i = 0; i < textureState().store.count; ++i) {
        TextureEntry& entry = textureState().store.entries[i];
        GLuint name = entry.glName;
        glDeleteTextures(1, &name);
        delete[] entry.key;
        delete[] entry.pixels;
        entry = TextureEntry{};
    }
    textureState().store.count = 0;
}
