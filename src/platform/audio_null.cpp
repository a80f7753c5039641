// The null audio device: plays nothing; its position is the show's clock
// since the start, in frames, so a run without sound keeps musical time.
#include "platform/audio.h"
#include "platform/clock.h"

namespace {
struct NullAudio {
    int rate = 44100;
    bool started = false;
    uint32_t startMs = 0;
};
NullAudio nullAudio;
} // namespace

bool openNullAudio(const AudioDeviceSettings& settings) {
    nullAudio = NullAudio{};
    nullAudio.rate = settings.rate;
    return settings.rate > 0;
}

void startNullAudio(const int16_t*, uint32_t) {
    nullAudio.started = true;
    nullAudio.startMs = clockMs();
}

uint64_t nullAudioPosition() {
    if (!nullAudio.started)
        return 0;
    uint32_t elapsed = clockMs() - nullAudio.startMs; // wraps with the clock
    return static_cast<uint64_t>(elapsed) * static_cast<uint64_t>(nullAudio.rate) / 1000u;
}

void closeNullAudio() { nullAudio = NullAudio{}; }
