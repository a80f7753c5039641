// The SDL2 audio device. Only the audio subsystem is initialised here, apart
// from the window's video: a missing or broken sound system fails this open
// alone. SDL_AUDIODRIVER chooses the driver as SDL reads it.
//
// The callback runs on SDL's thread and copies the ring in a loop. Shared with
// the mixing thread: `consumed` (frames taken, written by the callback) and
// `published` (bumped by the writer after each block); both atomics, which
// also order the ring's bytes between the two threads.
#include "platform/audio.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
struct SdlAudio {
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    uint32_t latencyFrames = 0;
    const int16_t* ring = nullptr; // set under the device lock before unpausing
    uint32_t ringFrames = 0;
    std::atomic<uint64_t> consumed{0};
    std::atomic<uint32_t> published{0};
    char error[256] = {};
};
SdlAudio sdlAudio;

void SDLCALL playRing(void*, Uint8* stream, int len) {
    uint32_t frames = static_cast<uint32_t>(len) / 4;
    (void)sdlAudio.published.load(std::memory_order_acquire); // the blocks written so far
    const int16_t* ring = sdlAudio.ring;
    if (!ring || sdlAudio.ringFrames == 0) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    uint64_t consumed = sdlAudio.consumed.load(std::memory_order_relaxed);
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    uint32_t done = 0;
    while (done < frames) {
        uint32_t at = static_cast<uint32_t>((consumed + done) % sdlAudio.ringFrames);
        uint32_t count = sdlAudio.ringFrames - at;
        if (count > frames - done)
            count = frames - done;
        std::memcpy(out + 2 * done, ring + 2 * static_cast<size_t>(at), static_cast<size_t>(count) * 4);
        done += count;
    }
    sdlAudio.consumed.store(consumed + frames, std::memory_order_release);
}
} // namespace

bool openSystemAudio(const AudioDeviceSettings& settings, const char** error) {
    sdlAudio.ring = nullptr;
    sdlAudio.ringFrames = 0;
    sdlAudio.consumed.store(0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::snprintf(sdlAudio.error, sizeof sdlAudio.error, "the sound device does not open: %s", SDL_GetError());
        *error = sdlAudio.error;
        return false;
    }
    sdlAudio.subsystem = true;
    SDL_AudioSpec want{};
    want.freq = settings.rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = playRing;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    sdlAudio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sdlAudio.device == 0) {
        std::snprintf(sdlAudio.error, sizeof sdlAudio.error, "the sound device does not open: %s", SDL_GetError());
        *error = sdlAudio.error;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio.subsystem = false;
        return false;
    }
    sdlAudio.latencyFrames = have.samples;
    return true;
}

void startSystemAudio(const int16_t* ring, uint32_t ringFrames) {
    SDL_LockAudioDevice(sdlAudio.device);
    sdlAudio.ring = ring;
    sdlAudio.ringFrames = ringFrames;
    sdlAudio.consumed.store(0, std::memory_order_relaxed);
    SDL_UnlockAudioDevice(sdlAudio.device);
    SDL_PauseAudioDevice(sdlAudio.device, 0);
}

uint64_t systemAudioPosition() {
    uint64_t consumed = sdlAudio.consumed.load(std::memory_order_acquire);
    // What the callback took is heard one device buffer later.
    return consumed > sdlAudio.latencyFrames ? consumed - sdlAudio.latencyFrames : 0;
}

void systemAudioRingWritten() { sdlAudio.published.fetch_add(1, std::memory_order_release); }

void closeSystemAudio() {
    if (sdlAudio.device) {
        SDL_CloseAudioDevice(sdlAudio.device);
        sdlAudio.device = 0;
    }
    if (sdlAudio.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio.subsystem = false;
    }
    sdlAudio.ring = nullptr;
    sdlAudio.ringFrames = 0;
}
