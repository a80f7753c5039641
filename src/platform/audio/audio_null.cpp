// The null audio device: plays nothing; its position is the show's clock
// since the start, in frames, so a run without sound keeps musical time.
#include "platform/audio/audio.h"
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

bool openNullAudio(const AudioDeviceSettings& settings) {
    nullAudio = NullAudio{};
    nullAudio.rate = settings.rate;
    return settings.rate > 0;
}

void startNullAudio(const int16_t*, uint32_t, uint32_t firstFrame) {
    nullAudio.started = true;
    nullAudio.startMs = clockMs();
    nullAudio.firstFrame = firstFrame;
}

AudioDeviceTiming nullAudioTiming() { return {nullAudio.started, nullAudio.startMs, 0}; }

uint64_t nullAudioPosition() {
    if (!nullAudio.started)
        return 0;
    uint32_t elapsed = clockMs() - nullAudio.startMs; // wraps with the clock
    return nullAudio.firstFrame + static_cast<uint64_t>(elapsed) * static_cast<uint64_t>(nullAudio.rate) / 1000u;
}

void closeNullAudio() { nullAudio = NullAudio{}; }
