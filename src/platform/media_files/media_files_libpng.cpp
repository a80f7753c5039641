// PNG through libpng, on Linux: RGBA, 8 bits a channel, deflate level 1.
// Lacks: nothing the show asks of it.
#include "platform/media_files/media_files_backend.h"

#include <cstdio>
#include <png.h>

namespace {
namespace libpng {

// libpng prints its errors and warnings itself unless given these: the
// message is kept for the one line the caller prints.
char pngMessage[256] = "";
void pngFailed(png_structp png, png_const_charp message) {
    std::snprintf(pngMessage, sizeof pngMessage, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}
const char* pngError() { return pngMessage; }

bool writePng(FILE* file, const uint8_t* rgba, int width, int height) {
    pngMessage[0] = '\0';
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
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

const MediaFilesBackendOps mediaFilesOps = {libpng::writePng, libpng::pngError};
