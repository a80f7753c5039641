// --export-wav: the capture device on the virtual clock, 5 ms at a time, with
// the audio thread's step called in between, as the real-time thread would.
#include "music/wav_export.h"

#include "core/assets.h"
#include "core/show_time.h"
#include "music/audio_output.h"
#include "platform/clock/clock.h"
#include "platform/display/display.h"
#include "platform/media_files/media_files.h"
#include "platform/output_file/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Counts what the capture device hands on and passes on no more than wanted.
struct LimitedSink {
    AudioSink sink = nullptr;
    void* user = nullptr;
    uint64_t handed = 0;
    uint64_t wanted = 0;
};

void handOn(const int16_t* frames, uint32_t count, void* user) {
    LimitedSink& limited = *static_cast<LimitedSink*>(user);
    uint64_t n = std::min<uint64_t>(count, limited.wanted - std::min(limited.handed, limited.wanted));
    if (n)
        limited.sink(frames, static_cast<uint32_t>(n), limited.user);
    limited.handed += count;
}

// The file's sink: what lies before skip is played but not written.
struct ExportSink {
    WavWriter wav;
    uint64_t skip = 0;
    uint64_t played = 0;
};

void writeFrames(const int16_t* frames, uint32_t count, void* user) {
    ExportSink& sink = *static_cast<ExportSink*>(user);
    uint64_t drop = sink.played < sink.skip ? std::min<uint64_t>(count, sink.skip - sink.played) : 0;
    sink.played += count;
    writeWavFrames(sink.wav, frames + 2 * drop, count - drop);
}

} // namespace

bool playOffline(Module* module, uint32_t rate, uint32_t frames, AudioSink sink, void* user, std::string& message) {
    LimitedSink limited{sink, user, 0, frames};
    useVirtualClock(0);
    if (!openAudioOutput(static_cast<int32_t>(rate), AudioBackend::Capture, handOn, &limited)) {
        message = audioOutputError();
        return false;
    }
    startPlayback(module);
    // 5 ms a tick of the virtual clock, the audio step after each, until
    // every frame is out.
    while (limited.handed < frames && !quitSignalPending()) {
        advanceVirtualClock(5);
        audioStep();
    }
    closeAudioOutput();
    return true;
}

bool exportWav(const char* path, Module* module, uint32_t rate, uint32_t frames, std::string& message,
               uint32_t skipFrames) {
    OutputTarget target = resolveOutput(path);
    OutputFile out;
    if (!openOutput(target, out, message))
        return false;
    ExportSink writer;
    writer.skip = std::min(skipFrames, frames);
    FILE* file = outputStream(out);
    if (!file) {
        message = cannotWrite(path, errno);
        abandonOutput(out);
        return false;
    }
    // The length is known: the header is right from the start, for a pipe.
    bool ok = startWav(writer.wav, file, rate, frames - writer.skip) &&
              playOffline(module, rate, frames, writeFrames, &writer, message);
    int err = errno;
    if (ok && quitSignalPending()) {
        message = std::string("interrupted; nothing was written to ") + path;
        ok = false;
    }
    if (!closeWav(writer.wav) && ok) {
        message = cannotWrite(path, writer.wav.error);
        ok = false;
    }
    if (!ok) {
        abandonOutput(out);
        if (message.empty())
            message = cannotWrite(path, writer.wav.error ? writer.wav.error : err);
        return false;
    }
    return commitOutput(out, message);
}

namespace {

// The embedded song, loaded afresh; false (with a line on stderr) when it
// does not load. No song at all plays silence.
bool loadShowSong(std::unique_ptr<Module>& module) {
    AssetBytes song = findAsset("music/song.xm");
    if (!song.data)
        return true;
    const char* reason = nullptr;
    module = loadModule(song.data, song.size, &reason);
    if (!module) {
        std::fprintf(stderr, "zyn: the embedded song does not load: %s\n", reason);
        return false;
    }
    return true;
}

const uint32_t showSongFrames = static_cast<uint32_t>(uint64_t{showLengthMs} * exportRate / 1000);

} // namespace

int exportSongWav(const char* path, uint32_t startMs) {
    std::unique_ptr<Module> module;
    if (!loadShowSong(module))
        return 1;
    std::string message;
    uint32_t skip = static_cast<uint32_t>(uint64_t{startMs} * exportRate / 1000);
    if (!exportWav(path, module.get(), exportRate, showSongFrames, message, skip)) {
        std::fprintf(stderr, "zyn: %s\n", message.c_str());
        return 1;
    }
    return 0;
}

bool playShowSong(AudioSink sink, void* user) {
    std::unique_ptr<Module> module;
    if (!loadShowSong(module))
        return false;
    std::string message;
    if (!playOffline(module.get(), exportRate, showSongFrames, sink, user, message)) {
        std::fprintf(stderr, "zyn: %s\n", message.c_str());
        return false;
    }
    return true;
}
