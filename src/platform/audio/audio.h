// The audio device seam: a looping ring of 16-bit stereo frames that the
// device plays over and over from its first frame, and the playback position
// in frames. Three backends, chosen when the device opens (each a table of
// audio_backend.h, in audio_<backend>.cpp):
//   System   the system's sound device. Linux: SDL2 audio (opened apart from
//            SDL video; SDL_AUDIODRIVER is respected): a callback plays the
//            ring in a loop and counts the frames it took; the position is
//            that count less the device's buffered latency, and the first
//            frame is heard that latency after the callback first took it
//            (audio_sdl.cpp).
//            Windows: the wave-out device plays the ring itself through
//            looping headers and says where it is (audio_win32.cpp).
//   Null     no sound; the position follows the show's clock (--headless;
//            audio_null.cpp).
//   Capture  no sound; the position follows the clock (a virtual clock for
//            off-line runs) and every frame played is handed, in order, to a
//            sink at the moment the position passes it (audio_capture.cpp).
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
    // The ring's writer writes whole blocks of this many frames, in order,
    // and calls audioRingWritten after each (the web device forwards each
    // block to the page's sound thread as it is written).
    uint32_t blockFrames = 0;
};

// Opens the device; nothing plays yet. False with audioDeviceError() set.
bool openAudioDevice(const AudioDeviceSettings& settings);
const char* audioDeviceError();
AudioBackend audioDeviceBackend();

// Starts playing ring (ringFrames frames, owned by the caller, alive until
// closeAudioDevice) at frame firstFrame, then on round the ring without end.
// False, with audioDeviceError() set, when the device refuses the sound.
bool startAudioDevice(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame = 0);

// The ring frame being heard, counted on over every round of the ring (not
// wrapped): firstFrame at the start and until the first frame is heard, 0
// before the start. The capture device hands the frames up to the new
// position to its sink here.
uint64_t audioDevicePosition();

// When the sound reaches the listener. latencyFrames: the frames the device
// has taken but not yet played (its reported latency where the backend gives
// one, its buffer otherwise); firstHeardMs: the clock in ms at which the
// first frame started reaches the listener, valid once started is true (the
// SDL device starts when its callback first runs, the others at once).
struct AudioDeviceTiming {
    bool started = false;
    uint32_t firstHeardMs = 0;
    uint32_t latencyFrames = 0;
    // How long the device's open waited for the listener to let it play (a
    // page's autoplay rule holds the sound until a click): not the program's
    // own work, so the precalculation time leaves it out. Known once open.
    uint32_t listenerWaitMs = 0;
};
AudioDeviceTiming audioDeviceTiming();

// Publishes the ring writes made so far to the device's own thread.
void audioRingWritten();

// Why the device stopped playing during the run ("" while it plays): the
// sound system closed it, or it took no sound for a while the process ran.
// From then on it plays nothing and the position follows the clock, as the
// null device's does. Set on the thread that asks for the position.
const char* audioDeviceLost();

// Stops playback and closes the device. Safe to call when nothing is open.
void closeAudioDevice();

// An off-line run on the capture device that counts its sound in frames
// rather than milliseconds sets the position itself (frames played since the
// start, to which the first frame is added); from then on the clock no
// longer moves it. The other devices take no such position.
void setCaptureAudioPosition(uint64_t frames);
