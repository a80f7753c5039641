// The audio device seam: picks the backend's table at open and hands it each
// call.
#include "platform/audio/audio.h"
#include "platform/audio/audio_backend.h"

namespace {
// A null ops is the sole mark that nothing is open; the calls below test it and fall back to a
// harmless default.
struct AudioSeam {
    const AudioBackendOps* ops = nullptr; // the open device's table
    AudioBackend backend = AudioBackend::Null;
    const char* error = "";
};
AudioSeam seam;

const AudioBackendOps& opsFor(AudioBackend backend) {
    switch (backend) {
    case AudioBackend::System: return systemAudioOps;
    case AudioBackend::Capture: return captureAudioOps;
    case AudioBackend::Null: break;
    }
    // Null lands here, and so would a value outside the enum, so the reference returned is valid
    // for either.
    return nullAudioOps;
}
} // namespace

bool openAudioDevice(const AudioDeviceSettings& settings) {
    // Each backend keeps its state in one static object, so the old device must be closed before
    // another open resets it.
    closeAudioDevice();
    seam.error = "";
    const AudioBackendOps& ops = opsFor(settings.backend);
    bool ok = ops.open(settings, &seam.error);
    // The null and capture opens return false for a rate of 0 without touching the error, so the
    // text comes from here.
    if (!ok && !*seam.error)
        seam.error = "the sound device does not open";
    seam.ops = ok ? &ops : nullptr;
    seam.backend = settings.backend;
    return ok;
}

const char* audioDeviceError() { return seam.error; }
AudioBackend audioDeviceBackend() { return seam.backend; }

bool startAudioDevice(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame) {
    return seam.ops && seam.ops->start(ring, ringFrames, firstFrame, &seam.error);
}

AudioDeviceTiming audioDeviceTiming() { return seam.ops ? seam.ops->timing() : AudioDeviceTiming{}; }

uint64_t audioDevicePosition() { return seam.ops ? seam.ops->position() : 0; }

void audioRingWritten() {
    if (seam.ops)
        seam.ops->ringWritten();
}

const char* audioDeviceLost() { return seam.ops ? seam.ops->lost() : ""; }

void setCaptureAudioPosition(uint64_t frames) {
    if (seam.ops)
        seam.ops->setPosition(frames);
}

void closeAudioDevice() {
    if (!seam.ops)
        return;
    seam.ops->close();
    // Makes a second close do nothing; error and backend stay readable afterwards.
    seam.ops = nullptr;
}
