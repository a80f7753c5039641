// Private to src/platform/: the table every audio backend fills, and the
// tables there are. The front (audio.cpp) picks one when the device opens,
// by the backend asked for, and hands it every call; each entry is the
// front's call of the same meaning in audio.h.
#pragma once
#include "platform/audio/audio.h"

struct AudioBackendOps {
    // Opens the device, nothing playing yet; false with *error set (or left
    // "" for the front's own line).
    bool (*open)(const AudioDeviceSettings& settings, const char** error);
    // Plays the ring from firstFrame on, round and round; false with *error.
    bool (*start)(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame, const char** error);
    uint64_t (*position)(); // the frame being heard, not wrapped
    AudioDeviceTiming (*timing)();
    void (*ringWritten)();       // publishes the ring's writes to the device's thread
    const char* (*lost)();       // why the device stopped during the run, or ""
    void (*setPosition)(uint64_t frames); // an off-line run's own count of frames
    void (*close)();
};

// The system's device: audio_sdl.cpp on Linux, audio_win32.cpp on Windows,
// audio_web.cpp in the browser.
extern const AudioBackendOps systemAudioOps;
// No sound, the position following the clock (audio_null.cpp).
extern const AudioBackendOps nullAudioOps;
// No sound, every frame passed handed to a sink (audio_capture.cpp).
extern const AudioBackendOps captureAudioOps;
