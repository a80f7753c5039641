// The audio device seam: a looping ring of 16-bit stereo frames that the
// device plays over and over from its first frame, and the playback position
// in frames. Three backends, chosen when the device opens:
//   System   the system's sound device. Linux: SDL2 audio (opened apart from
//            SDL video; SDL_AUDIODRIVER is respected): a callback plays the
//            ring in a loop and counts the frames it took; the position is
//            that count less the device's buffered latency. Windows: the
//            wave-out device plays the ring itself through one looping
//            header and says where it is (audio_waveout_win32.cpp).
//   Null     no sound; the position follows the show's clock (--headless).
//   Capture  no sound; the position follows the clock (a virtual clock for
//            off-line runs) and every frame played is handed, in order, to a
//            sink at the moment the position passes it.
//
// Threads: the SDL callback runs on SDL's own thread. The ring's writer calls
// audioRingWritten() after each block it writes, so the callback sees whole
// blocks (no locks, only atomics).
#pragma once
#include <cstdint>

enum class AudioBackend { System, Null, Capture };

// Receives frameCount interleaved stereo frames (2 x frameCount values).
using AudioSink = void (*)(const int16_t* frames, uint32_t frameCount, void* user);

struct AudioDeviceSettings {
    AudioBackend backend = AudioBackend::System;
    int rate = 44100;
    AudioSink sink = nullptr; // Capture only
    void* sinkUser = nullptr;
};

// Opens the device; nothing plays yet. False with audioDeviceError() set.
bool openAudioDevice(const AudioDeviceSettings& settings);
const char* audioDeviceError();
AudioBackend audioDeviceBackend();

// Starts playing ring (ringFrames frames, owned by the caller, alive until
// closeAudioDevice) at its first frame, repeating without end.
void startAudioDevice(const int16_t* ring, uint32_t ringFrames);

// Frames heard since the start, not wrapped; 0 before the start. The capture
// device hands the frames up to the new position to its sink here.
uint64_t audioDevicePosition();

// Publishes the ring writes made so far to the device's own thread.
void audioRingWritten();

// Stops playback and closes the device. Safe to call when nothing is open.
void closeAudioDevice();

// ---- backends (one source each) ----
bool openSystemAudio(const AudioDeviceSettings& settings, const char** error);
void startSystemAudio(const int16_t* ring, uint32_t ringFrames);
uint64_t systemAudioPosition();
void systemAudioRingWritten();
void closeSystemAudio();

bool openNullAudio(const AudioDeviceSettings& settings);
void startNullAudio(const int16_t* ring, uint32_t ringFrames);
uint64_t nullAudioPosition();
void closeNullAudio();

bool openCaptureAudio(const AudioDeviceSettings& settings);
void startCaptureAudio(const int16_t* ring, uint32_t ringFrames);
uint64_t captureAudioPosition();
void closeCaptureAudio();
// An off-line run that counts its sound in frames rather than milliseconds
// sets the capture position itself (frames since the start); from then on
// the clock no longer moves it.
void setCaptureAudioPosition(uint64_t frames);
