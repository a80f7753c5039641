// PNG through libpng, on Linux: RGBA, 8 bits a channel, deflate level 1.
// Lacks: nothing the show asks of it.
#include "platform/media_files/media_files_backend.h"

#include <cerrno>
#include <cstdio>
#include <png.h>

namespace {
namespace libpng {

// libpng prints its errors and warnings itself unless given these: the
// message is kept for the one line the caller prints.
// The last write's outcome: libpng's message, and the cause of a failed
// write of the file's own (errno: a full disk, a reader gone), which is kept
// in place of libpng's "Write Error".
struct PngWriteState {
    char message[256] = "";
    int writeErrno = 0;
};
PngWriteState pngState;
void pngFailed(png_structp png, png_const_charp message) {
    std::snprintf(pngState.message, sizeof pngState.message, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}
const char* pngError() { return pngState.message; }

// The file's own writes, so that a failed one keeps its cause.
void pngWrite(png_structp png, png_bytep data, size_t length) {
    if (std::fwrite(data, 1, length, static_cast<FILE*>(png_get_io_ptr(png))) != length) {
        pngState.writeErrno = errno ? errno : EIO;
        png_longjmp(png, 1);
    }
}
void pngFlush(png_structp png) { std::fflush(static_cast<FILE*>(png_get_io_ptr(png))); }

bool writePng(FILE* file, const uint8_t* rgba, int width, int height) {
    pngState.message[0] = '\0';
    pngState.writeErrno = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // A write that failed: no message of libpng's, and errno says why.
        if (pngState.writeErrno)
            errno = pngState.writeErrno;
        return false;
    }
    png_set_write_fn(png, file, pngWrite, pngFlush);
    // The fastest deflate: a recording writes thousands of frames (level 1
    // takes about two thirds of level 3's time for a tenth more bytes).
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file) == 0 && !std::ferror(file);
}

} // namespace libpng
} // namespace

const MediaFilesBackendOps mediaFilesOps = {
    .writePng = libpng::writePng,
    .pngError = libpng::pngError,
};
