// The audio device seam: hands each call to the backend chosen at open.
#include "platform/audio/audio.h"

namespace {
struct AudioSeam {
    bool open = false;
    AudioBackend backend = AudioBackend::Null;
    const char* error = "";
};
AudioSeam seam;
} // namespace

bool openAudioDevice(const AudioDeviceSettings& settings) {
    closeAudioDevice();
    seam.error = "";
    bool ok = false;
    switch (settings.backend) {
    case AudioBackend::System: ok = openSystemAudio(settings, &seam.error); break;
    case AudioBackend::Null: ok = openNullAudio(settings); break;
    case AudioBackend::Capture: ok = openCaptureAudio(settings); break;
    }
    if (!ok && !*seam.error)
        seam.error = "the sound device does not open";
    seam.open = ok;
    seam.backend = settings.backend;
    return ok;
}

const char* audioDeviceError() { return seam.error; }
AudioBackend audioDeviceBackend() { return seam.backend; }

bool startAudioDevice(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame) {
    if (!seam.open)
        return false;
    switch (seam.backend) {
    case AudioBackend::System: return startSystemAudio(ring, ringFrames, firstFrame, &seam.error);
    case AudioBackend::Null: startNullAudio(ring, ringFrames, firstFrame); break;
    case AudioBackend::Capture: startCaptureAudio(ring, ringFrames, firstFrame); break;
    }
    return true;
}

AudioDeviceTiming audioDeviceTiming() {
    if (!seam.open)
        return {};
    switch (seam.backend) {
    case AudioBackend::System: return systemAudioTiming();
    case AudioBackend::Null: return nullAudioTiming();
    case AudioBackend::Capture: return captureAudioTiming();
    }
    return {};
}

uint64_t audioDevicePosition() {
    if (!seam.open)
        return 0;
    switch (seam.backend) {
    case AudioBackend::System: return systemAudioPosition();
    case AudioBackend::Null: return nullAudioPosition();
    case AudioBackend::Capture: return captureAudioPosition();
    }
    return 0;
}

void audioRingWritten() {
    if (seam.open && seam.backend == AudioBackend::System)
        systemAudioRingWritten();
}

const char* audioDeviceLost() {
    if (seam.open && seam.backend == AudioBackend::System)
        return systemAudioLost();
    return "";
}

void closeAudioDevice() {
    if (!seam.open)
        return;
    switch (seam.backend) {
    case AudioBackend::System: closeSystemAudio(); break;
    case AudioBackend::Null: closeNullAudio(); break;
    case AudioBackend::Capture: closeCaptureAudio(); break;
    }
    seam.open = false;
}
