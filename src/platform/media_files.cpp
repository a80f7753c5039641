#include "platform/media_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

namespace {
// libpng prints its errors and warnings itself unless given these: the
// message is kept for the one line the caller prints.
char pngMessage[256] = "";
void pngFailed(png_structp png, png_const_charp message) {
    std::snprintf(pngMessage, sizeof pngMessage, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}
} // namespace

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

bool writePngFile(const std::string& path, const uint8_t* rgba, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = writePng(file, rgba, width, height);
    return std::fclose(file) == 0 && ok;
}

namespace {
void put16(uint8_t* p, uint16_t v) { p[0] = v & 0xFF, p[1] = v >> 8; }
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = (v >> (8 * i)) & 0xFF;
}

// The canonical 44-byte header of 16-bit stereo PCM.
void wavHeader(uint8_t h[44], uint32_t rate, uint64_t frames) {
    uint32_t data = static_cast<uint32_t>(frames * 4);
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 2);
    put32(h + 24, rate);
    put32(h + 28, rate * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
}
} // namespace

bool openWav(WavWriter& wav, const std::string& path, uint32_t rate) {
    return startWav(wav, std::fopen(path.c_str(), "wb"), rate);
}

bool startWav(WavWriter& wav, FILE* file, uint32_t rate, uint64_t knownFrames) {
    wav = WavWriter{};
    wav.rate = rate;
    wav.file = file;
    wav.declared = knownFrames;
    if (!wav.file)
        return false;
    uint8_t h[44];
    wavHeader(h, rate, knownFrames);
    wav.failed = std::fwrite(h, 1, 44, wav.file) != 44;
    return !wav.failed;
}

void writeWavFrames(WavWriter& wav, const int16_t* stereo, size_t frames) {
    if (!wav.file || wav.failed)
        return;
    // WAV is little-endian, as is every machine this builds for.
    if (std::fwrite(stereo, 4, frames, wav.file) != frames)
        wav.failed = true;
    wav.frames += frames;
}

bool closeWav(WavWriter& wav) {
    if (!wav.file)
        return false;
    uint8_t h[44];
    wavHeader(h, wav.rate, wav.frames);
    // A header written for the length that came needs no rewrite (and a
    // pipe could not seek back for one).
    if (wav.frames != wav.declared && (std::fseek(wav.file, 0, SEEK_SET) != 0 || std::fwrite(h, 1, 44, wav.file) != 44))
        wav.failed = true;
    if (std::fflush(wav.file) != 0)
        wav.failed = true;
    if (std::fclose(wav.file) != 0)
        wav.failed = true;
    wav.file = nullptr;
    return !wav.failed;
}

