// PNG through stb's writer: RGBA, 8 bits a channel. On Windows (Debian ships
// no MinGW libpng) with zlib's deflate at level 1; in the browser (the page
// has no zlib) with stb's own deflate, into the page's memory file system,
// where the page takes the file. Lacks: libpng's messages (a failure says
// only that the picture did not encode).
#include "platform/media_files/media_files_backend.h"

#include <cstdio>
#include <cstdlib>

#ifndef __EMSCRIPTEN__
#include <zlib.h>

namespace {
// stb hands its image data here instead of to its own deflate; the result is
// freed with STBIW_FREE (free).
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int) {
    uLongf size = compressBound(static_cast<uLong>(length));
    unsigned char* out = static_cast<unsigned char*>(std::malloc(size));
    // The fastest deflate: a recording writes thousands of frames.
    if (!out || compress2(out, &size, data, static_cast<uLong>(length), 1) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}
} // namespace

#define STBIW_ZLIB_COMPRESS zlibCompress
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {
namespace stb {

struct PngSink {
    FILE* file;
    bool failed;
};
void writeToFile(void* context, void* data, int size) {
    PngSink& sink = *static_cast<PngSink*>(context);
    if (std::fwrite(data, 1, static_cast<size_t>(size), sink.file) != static_cast<size_t>(size))
        sink.failed = true;
}

struct PngWriteState {
    char message[64] = ""; // the last write's failure, "" after one that worked
};
PngWriteState pngState;

const char* pngError() { return pngState.message; }

bool writePng(FILE* file, const uint8_t* rgba, int width, int height) {
    pngState.message[0] = '\0';
    PngSink sink{file, false};
    if (stbi_write_png_to_func(writeToFile, &sink, width, height, 4, rgba, width * 4) == 0) {
        std::snprintf(pngState.message, sizeof pngState.message, "%s", "cannot encode the picture");
        return false;
    }
    return !sink.failed && std::fflush(file) == 0 && !std::ferror(file);
}

} // namespace stb
} // namespace

const MediaFilesBackendOps mediaFilesOps = {
    .writePng = stb::writePng,
    .pngError = stb::pngError,
};
