// --export-wav: the capture device on the virtual clock, 5 ms at a time, with
// the audio thread's step called in between, as the real-time thread would.
#include "music/wav_export.h"

#include "core/assets.h"
#include "core/show_time.h"
#include "music/audio_output.h"
#include "platform/clock.h"
#include "platform/media_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The capture sink: the frames up to the wanted length go to the file.
struct ExportSink {
    WavWriter wav;
    uint32_t framesWanted = 0;
};

void writeFrames(const int16_t* frames, uint32_t count, void* user) {
    ExportSink& sink = *static_cast<ExportSink*>(user);
    uint64_t left = sink.framesWanted - std::min<uint64_t>(sink.wav.frames, sink.framesWanted);
    writeWavFrames(sink.wav, frames, std::min<uint64_t>(count, left));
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
    ExportSink writer;
    writer.framesWanted = frames;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temporary.c_str());
        message = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = startWav(writer.wav, file, rate);

    useVirtualClock(0);
    if (ok && !openAudioOutput(static_cast<int32_t>(rate), AudioBackend::Capture, writeFrames, &writer)) {
        message = audioOutputError();
        ok = false;
    }
    if (ok) {
        startPlayback(module);
        // 5 ms a tick of the virtual clock, the audio step after each, until
        // every frame is out.
        while (writer.wav.frames < frames && !writer.wav.failed) {
            advanceVirtualClock(5);
            audioStep();
        }
        closeAudioOutput();
    }
    int err = errno;
    if (!closeWav(writer.wav))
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
