// The capture audio device: plays nothing; its position follows the clock
// (the virtual clock of an off-line run), and whenever the position is asked
// for, every ring frame it has passed since the last time goes to the sink,
// in order. The ring's writer re-mixes a block only after the position has
// left it, so the sink receives exactly what a sound card would have played,
// as long as the clock moves less than the ring minus one block between two
// position queries. Supports every build. Lacks: sound and a latency: it is
// for off-line runs.
#include "platform/audio/audio_backend.h"
#include "platform/clock/clock.h"

#include <cstddef>

namespace {
struct CaptureAudio {
    int rate = 44100;
    AudioSink sink = nullptr;
    void* sinkUser = nullptr;
    const int16_t* ring = nullptr;
    uint32_t ringFrames = 0;
    bool started = false;
    uint32_t startMs = 0;
    uint32_t firstFrame = 0;
    uint64_t handed = 0; // ring frames given to the sink, counted as the position is
    bool positionSet = false;
    uint64_t setPosition = 0;
};
CaptureAudio capture;
} // namespace

namespace {
namespace capture_audio {

bool openCaptureAudio(const AudioDeviceSettings& settings, const char**) {
    capture = CaptureAudio{};
    capture.rate = settings.rate;
    capture.sink = settings.sink;
    capture.sinkUser = settings.sinkUser;
    return settings.rate > 0;
}

bool startCaptureAudio(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame, const char**) {
    capture.ring = ring;
    capture.ringFrames = ringFrames;
    capture.started = true;
    capture.startMs = clockMs();
    capture.firstFrame = firstFrame;
    capture.handed = firstFrame;
    return true;
}

AudioDeviceTiming captureAudioTiming() { return {capture.started, capture.startMs, 0, 0}; }

void setCaptureAudioPosition(uint64_t frames) {
    capture.positionSet = true;
    capture.setPosition = frames;
}

uint64_t captureAudioPosition() {
    if (!capture.started)
        return 0;
    uint32_t elapsed = clockMs() - capture.startMs;
    uint64_t position = capture.firstFrame +
                        (capture.positionSet
                             ? capture.setPosition
                             : static_cast<uint64_t>(elapsed) * static_cast<uint64_t>(capture.rate) / 1000u);
    if (capture.ring && capture.ringFrames && capture.sink) {
        while (capture.handed < position) {
            uint32_t at = static_cast<uint32_t>(capture.handed % capture.ringFrames);
            uint64_t count = capture.ringFrames - at; // up to the wrap
            if (count > position - capture.handed)
                count = position - capture.handed;
            capture.sink(capture.ring + 2 * static_cast<size_t>(at), static_cast<uint32_t>(count),
                         capture.sinkUser);
            capture.handed += count;
        }
    }
    capture.handed = position;
    return position;
}

void ringWritten() {} // the ring is read on the thread that writes it
const char* lost() { return ""; }

void closeCaptureAudio() { capture = CaptureAudio{}; }

} // namespace capture_audio
} // namespace

const AudioBackendOps captureAudioOps = {
    .open = capture_audio::openCaptureAudio,
    .start = capture_audio::startCaptureAudio,
    .position = capture_audio::captureAudioPosition,
    .timing = capture_audio::captureAudioTiming,
    .ringWritten = capture_audio::ringWritten,
    .lost = capture_audio::lost,
    .setPosition = capture_audio::setCaptureAudioPosition,
    .close = capture_audio::closeCaptureAudio,
};
