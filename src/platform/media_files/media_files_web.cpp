// PNG in the browser: stb's writer with its own deflate (the page has no
// libpng or zlib), into the page's memory file system, where the page takes
// the file (a shot is shown on the page and handed to its object). Lacks:
// an encoder's own messages (a failure says only that the picture did not
// encode).
#include "platform/media_files/media_files_backend.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdio>

namespace {
namespace web {

struct PngSink {
    FILE* file;
    bool failed;
};
void writeToFile(void* context, void* data, int size) {
    PngSink& sink = *static_cast<PngSink*>(context);
    if (std::fwrite(data, 1, static_cast<size_t>(size), sink.file) != static_cast<size_t>(size))
        sink.failed = true;
}
char pngMessage[64] = "";

const char* pngError() { return pngMessage; }

bool writePng(FILE* file, const uint8_t* rgba, int width, int height) {
    pngMessage[0] = '\0';
    PngSink sink{file, false};
    if (stbi_write_png_to_func(writeToFile, &sink, width, height, 4, rgba, width * 4) == 0) {
        std::snprintf(pngMessage, sizeof pngMessage, "%s", "cannot encode the picture");
        return false;
    }
    return !sink.failed && std::fflush(file) == 0 && !std::ferror(file);
}

} // namespace web
} // namespace

const MediaFilesBackendOps mediaFilesOps = {web::writePng, web::pngError};
