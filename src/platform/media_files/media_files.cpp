// The media-files front: the WAV writer and the PNG file by name, shared by
// every build; the PNG encoder is the build's backend.
#include "platform/files/files.h"
#include "platform/media_files/media_files.h"
#include "platform/media_files/media_files_backend.h"

#include <cerrno>
#include <cstring>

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

// The first failure wins: its errno is the cause (a later seek on a pipe
// would only say "Illegal seek").
void failWav(WavWriter& wav) {
    if (!wav.failed)
        wav.error = errno ? errno : EIO;
    wav.failed = true;
}
} // namespace

const char* pngError() { return mediaFilesOps.pngError(); }
bool writePng(FILE* file, const uint8_t* rgba, int width, int height) {
    return mediaFilesOps.writePng(file, rgba, width, height);
}

bool writePngFile(const std::string& path, const uint8_t* rgba, int width, int height) {
    FILE* file = openFile(path, "wb");
    if (!file)
        return false;
    bool ok = writePng(file, rgba, width, height);
    const int err = errno;
    if (std::fclose(file) != 0)
        return false;
    errno = err; // the write's cause, not the close's
    return ok;
}

bool openWav(WavWriter& wav, const std::string& path, uint32_t rate) {
    return startWav(wav, openFile(path, "wb"), rate);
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
    if (std::fwrite(h, 1, 44, wav.file) != 44)
        failWav(wav);
    return !wav.failed;
}

void writeWavFrames(WavWriter& wav, const int16_t* stereo, size_t frames) {
    if (!wav.file || wav.failed)
        return;
    // WAV is little-endian, as is every machine this builds for.
    if (std::fwrite(stereo, 4, frames, wav.file) != frames)
        failWav(wav);
    wav.frames += frames;
}

bool closeWav(WavWriter& wav) {
    if (!wav.file)
        return false;
    uint8_t h[44];
    wavHeader(h, wav.rate, wav.frames);
    // A header written for the length that came needs no rewrite (and a
    // pipe could not seek back for one); a file that failed gets none.
    if (!wav.failed && wav.frames != wav.declared &&
        (std::fseek(wav.file, 0, SEEK_SET) != 0 || std::fwrite(h, 1, 44, wav.file) != 44))
        failWav(wav);
    if (std::fflush(wav.file) != 0)
        failWav(wav);
    if (std::fclose(wav.file) != 0)
        failWav(wav);
    if (wav.failed)
        errno = wav.error;
    wav.file = nullptr;
    return !wav.failed;
}

