// The null audio device: plays nothing; its position is the show's clock
// since the start, in frames, so a run without sound keeps musical time.
// Supports every build and machine. Lacks: sound, a latency, a lost device.
#include "platform/audio/audio_backend.h"
#include "platform/clock/clock.h"

namespace {
struct NullAudio {
    int rate = 44100;
    bool started = false;
    uint32_t startMs = 0;
    uint32_t firstFrame = 0;
};
NullAudio nullAudio;
} // namespace

namespace {
namespace null {

bool openNullAudio(const AudioDeviceSettings& settings, const char**) {
    nullAudio = NullAudio{};
    nullAudio.rate = settings.rate;
    return settings.rate > 0;
}

bool startNullAudio(const int16_t*, uint32_t, uint32_t firstFrame, const char**) {
    nullAudio.started = true;
    nullAudio.startMs = clockMs();
    nullAudio.firstFrame = firstFrame;
    return true;
}

AudioDeviceTiming nullAudioTiming() { return {nullAudio.started, nullAudio.startMs, 0, 0}; }

uint64_t nullAudioPosition() {
    if (!nullAudio.started)
        return 0;
    uint32_t elapsed = clockMs() - nullAudio.startMs; // wraps with the clock
    return nullAudio.firstFrame + static_cast<uint64_t>(elapsed) * static_cast<uint64_t>(nullAudio.rate) / 1000u;
}

void ringWritten() {}
const char* lost() { return ""; }
void setPosition(uint64_t) {}

void closeNullAudio() { nullAudio = NullAudio{}; }

} // namespace null
} // namespace

const AudioBackendOps nullAudioOps = {
    .open = null::openNullAudio,
    .start = null::startNullAudio,
    .position = null::nullAudioPosition,
    .timing = null::nullAudioTiming,
    .ringWritten = null::ringWritten,
    .lost = null::lost,
    .setPosition = null::setPosition,
    .close = null::closeNullAudio,
};
