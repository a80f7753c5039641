// --export-wav: the capture device on the virtual clock, 5 ms at a time, with
// the audio thread's step called in between, as the real-time thread would.
#include "music/wav_export.h"

#include "frame/assets.h"
#include "frame/timeline.h"
#include "music/audio_output.h"
#include "platform/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct WavWriter {
    FILE* file = nullptr;
    uint32_t framesWanted = 0;
    uint32_t framesWritten = 0;
    bool failed = false;
};

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

bool writeHeader(FILE* f, uint32_t rate, uint32_t frames) {
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + frames * 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 2);
    put32(h + 24, rate);
    put32(h + 28, rate * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, frames * 4);
    return std::fwrite(h, 1, sizeof h, f) == sizeof h;
}

// The capture sink: little-endian 16-bit pairs, cut at the wanted length.
void writeFrames(const int16_t* frames, uint32_t count, void* user) {
    WavWriter& w = *static_cast<WavWriter*>(user);
    if (w.failed || w.framesWritten >= w.framesWanted)
        return;
    if (count > w.framesWanted - w.framesWritten)
        count = w.framesWanted - w.framesWritten;
    uint8_t buffer[4096];
    uint32_t done = 0;
    while (done < count) {
        uint32_t n = count - done < 1024 ? count - done : 1024;
        for (uint32_t i = 0; i < 2 * n; ++i)
            put16(buffer + 2 * i, static_cast<uint16_t>(frames[2 * (done + i / 2) + i % 2]));
        if (std::fwrite(buffer, 4, n, w.file) != n) {
            w.failed = true;
            return;
        }
        done += n;
    }
    w.framesWritten += count;
}

} // namespace

bool exportWav(const char* path, Module* module, uint32_t rate, uint32_t frames, std::string& message) {
    std::string temporary = std::string(path) + ".partXXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        message = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; give it the usual mode under the umask.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    WavWriter writer;
    writer.file = fdopen(fd, "wb");
    writer.framesWanted = frames;
    if (!writer.file) {
        close(fd);
        unlink(temporary.c_str());
        message = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = writeHeader(writer.file, rate, frames);

    useVirtualClock(0);
    if (ok && !openAudioOutput(static_cast<int32_t>(rate), AudioBackend::Capture, writeFrames, &writer)) {
        message = audioOutputError();
        ok = false;
    }
    if (ok) {
        startPlayback(module);
        // 5 ms a tick of the virtual clock, the audio step after each, until
        // every frame is out.
        while (writer.framesWritten < frames && !writer.failed) {
            advanceVirtualClock(5);
            audioStep();
        }
        closeAudioOutput();
        ok = !writer.failed;
    }
    if (std::fflush(writer.file) != 0)
        ok = false;
    int err = errno;
    if (std::fclose(writer.file) != 0)
        ok = false;
    if (ok && std::rename(temporary.c_str(), path) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temporary.c_str());
        if (message.empty())
            message = std::string("cannot write ") + path + ": " + std::strerror(err ? err : EIO);
        return false;
    }
    return true;
}

int exportSongWav(const char* path) {
    AssetBytes song = findAsset("music/song.xm");
    std::unique_ptr<Module> module;
    if (song.data) {
        const char* reason = nullptr;
        module = loadModule(song.data, song.size, &reason);
        if (!module) {
            std::fprintf(stderr, "zyn: the embedded song does not load: %s\n", reason);
            return 1;
        }
    }
    std::string message;
    uint32_t frames = static_cast<uint32_t>(uint64_t{showLengthMs} * exportRate / 1000);
    if (!exportWav(path, module.get(), exportRate, frames, message)) {
        std::fprintf(stderr, "zyn: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
