// The SDL2 audio device. Only the audio subsystem is initialised here, apart
// from the window's video: a missing or broken sound system fails this open
// alone. SDL_AUDIODRIVER chooses the driver as SDL reads it.
//
// The callback runs on SDL's thread and copies the ring in a loop. Shared with
// the mixing thread: `consumed` (frames taken, written by the callback) and
// `published` (bumped by the writer after each block); both atomics, which
// also order the ring's bytes between the two threads.
//
// When the sound is heard. SDL's thread calls the callback, then hands the
// period to the driver, which blocks until the device has taken all of it
// (SDL's ALSA driver in its write, its PulseAudio driver waiting for the
// server's requests), then calls the callback again. So when the callback is
// entered, everything taken before is in the device and the device is full:
// the frames taken so far are heard the device's full latency later. SDL does
// not report that latency; where the driver plays through a PulseAudio-like
// server (PulseAudio, PipeWire, ALSA's pulse plugin) the server does, and its
// largest figure over a few queries is the full one. Otherwise the latency is
// the driver's buffer (two periods for ALSA, one for the others).
//
// The callback entered with the least delay gives the earliest moment at
// which the device was full, and so the time the first frame was heard; from
// then on the heard position follows the clock, never ahead of what the
// callback has taken. That moment is taken once the first few callbacks have
// come: a stream's first two may come together (SDL's PipeWire driver now
// and then asks for two buffers at once as its stream starts), and then the
// second, not the first, tells when the device was full; taken at the first
// alone, the sound was placed a period late.
//
// The position follows the device, not the clock, when the two part: a
// device that took fewer frames than the clock says since the first frame
// was heard has stalled (the process was stopped and continued, the machine
// suspended, the server stalled), and the clock is anchored again at what it
// has taken. A device that the sound system closed, or that takes nothing
// for 5 s while the process runs, is lost: it plays silence from then on and
// the position follows the clock, so the show goes on without sound.
//
// A sound server that stops answering (stopped, hung) blocks SDL inside its
// open and its close: the close joins SDL's thread, which waits in the
// server's poll. Both run on a thread of their own and the show waits for
// them for a bounded time (less when a quit signal comes); a call still
// running then is left behind, and cleans up after itself if it ever returns.
//
// Supports every driver SDL has, and the server's latency where a
// PulseAudio-like server plays the stream. Lacks: a latency from SDL itself
// (a driver without a server counts its buffer).
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_server_latency.h"
#include "platform/clock/clock.h"
#include "platform/display/display.h"
#include "platform/thread/thread.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// Each period is asked for when the device has room for it: 4096 frames
// (93 ms at 44100 Hz) ride out a process that loses the processor for a while
// under heavy load; 1024 did not.
constexpr Uint16 periodFrames = 4096;

// SDL's PipeWire driver fills each cycle of the graph on the stream's own
// thread, and is heard one cycle after it. The graph's cycle is the shortest
// any client asks for (128 frames beside a low-latency recorder: too short
// to fill in time on a busy machine). So the stream asks the graph for a
// cycle that holds while it plays, 2048 frames (46 ms: the longest the graph
// gives by itself), unless the user set the stream's properties
// (PIPEWIRE_PROPS) or its cycle (PIPEWIRE_QUANTUM, "frames/rate"); that
// cycle is its latency.
constexpr uint32_t pipewireQuantumFrames = 2048;
uint32_t pipewireQuantum(int rate) {
    const char* chosen = SDL_getenv("PIPEWIRE_QUANTUM");
    unsigned frames = 0, at = 0;
    if (chosen && std::sscanf(chosen, "%u/%u", &frames, &at) == 2 && frames > 0 && at > 0)
        return static_cast<uint32_t>(static_cast<uint64_t>(frames) * static_cast<uint64_t>(rate) / at);
    if (!SDL_getenv("PIPEWIRE_PROPS")) {
        char props[64];
        std::snprintf(props, sizeof props, "{ node.force-quantum = %u }", static_cast<unsigned>(pipewireQuantumFrames));
        SDL_setenv("PIPEWIRE_PROPS", props, 0);
    }
    return pipewireQuantumFrames;
}

// How long the show waits for the sound system: an open takes tens of
// milliseconds, a close one period (93 ms) or so.
constexpr uint32_t openDeadlineMs = 2000;
constexpr uint32_t closeDeadlineMs = 500;

// A device that takes nothing for this long, while the process runs, is lost
// (a busy machine starves SDL's thread for a second or two now and then: that
// is a stall the position rides out, not a loss).
constexpr int64_t silentDeviceUs = 5000000;
// The audio thread asks for the position every 5 ms; a longer gap means the
// whole process was away (stopped, suspended), not the device alone.
constexpr int64_t processAwayUs = 500000;
// The first sound is placed once this many callbacks have come, or this long
// after the first (a device that stalls at its start).
constexpr uint32_t settleCallbacks = 3;
constexpr int64_t settleUs = 300000;

struct SdlAudio {
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    int rate = 44100;
    uint32_t bufferFrames = 0;  // the driver's buffer, when no server says
    bool throughServer = false; // the driver plays through a pulse server's stream
    // Whether the callback may read the ring: off before the device is
    // closed, so a close that is left behind never reads a freed ring.
    std::atomic<bool> playing{false};
    const int16_t* ring = nullptr; // set under the device lock before unpausing
    uint32_t ringFrames = 0;
    uint32_t firstFrame = 0;
    std::atomic<uint64_t> consumed{0}; // ring frames taken, from firstFrame on
    std::atomic<uint32_t> published{0};
    // Written by the callback: the smallest of (entry time - frames taken
    // before it / rate) over its calls, in clock microseconds.
    std::atomic<bool> started{false};
    std::atomic<int64_t> fullSinceUs{0};
    std::atomic<uint32_t> callbacks{0};        // calls that played the ring
    std::atomic<int64_t> firstCallbackUs{0};   // clock at the first of them
    // Written by the main thread once it has measured the latency, read by
    // the position query.
    bool measured = false;
    std::atomic<bool> clocked{false};
    std::atomic<int64_t> firstHeardUs{0};
    std::atomic<uint32_t> latencyFrames{0};
    std::atomic<uint64_t> lastPosition{0}; // the position only moves forward
    std::atomic<int64_t> lastCallbackUs{0}; // clock at the callback's last entry
    int64_t lastQueryUs = 0;                // the position's thread only
    std::atomic<bool> lost{false};
    char lostReason[160] = {}; // written before lost is set
    char error[256] = {};
};
SdlAudio sdlAudio;

void SDLCALL playRing(void*, Uint8* stream, int len) {
    const int64_t entryUs = static_cast<int64_t>(clockUs());
    sdlAudio.lastCallbackUs.store(entryUs, std::memory_order_relaxed);
    uint32_t frames = static_cast<uint32_t>(len) / 4;
    (void)sdlAudio.published.load(std::memory_order_acquire); // the blocks written so far
    const int16_t* ring = sdlAudio.playing.load(std::memory_order_acquire) ? sdlAudio.ring : nullptr;
    if (!ring || sdlAudio.ringFrames == 0) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    uint64_t consumed = sdlAudio.consumed.load(std::memory_order_relaxed);
    const int64_t taken = static_cast<int64_t>(consumed - sdlAudio.firstFrame);
    const int64_t fullSince = entryUs - taken * 1000000 / sdlAudio.rate;
    if (!sdlAudio.started.load(std::memory_order_relaxed) ||
        fullSince < sdlAudio.fullSinceUs.load(std::memory_order_relaxed)) {
        if (!sdlAudio.started.load(std::memory_order_relaxed))
            sdlAudio.firstCallbackUs.store(entryUs, std::memory_order_relaxed);
        sdlAudio.fullSinceUs.store(fullSince, std::memory_order_relaxed);
        sdlAudio.started.store(true, std::memory_order_release);
    }
    sdlAudio.callbacks.fetch_add(1, std::memory_order_release);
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

// SDL's own log lines ("ALSA write failed (unrecoverable): ...") stay off
// the terminal; the last one is quoted when the device is lost.
std::mutex lastSdlLineLock; // SDL logs from its own threads
char lastSdlLine[120] = {};
void SDLCALL keepSdlLine(void*, int, SDL_LogPriority, const char* message) {
    std::lock_guard<std::mutex> held(lastSdlLineLock);
    std::snprintf(lastSdlLine, sizeof lastSdlLine, "%s", message);
}

bool driverIs(const char* driver, const char* name) { return driver && std::strcmp(driver, name) == 0; }

// One call into SDL's audio on a thread of its own. The record is shared by
// the caller and the thread, so either may leave first.
struct SdlCall {
    std::mutex lock;
    std::condition_variable finishedSignal;
    bool finished = false;
    bool abandoned = false;
    // what the open gives
    bool subsystem = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    char error[200] = {};
};

// Waits for the call at most deadlineMs, and not past a quit signal; false
// (and the call abandoned) when it has not finished by then.
bool awaitCall(SdlCall& call, uint32_t deadlineMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    std::unique_lock<std::mutex> held(call.lock);
    while (!call.finished) {
        if (std::chrono::steady_clock::now() >= until || quitSignalPending()) {
            call.abandoned = true;
            return false;
        }
        call.finishedSignal.wait_for(held, std::chrono::milliseconds(20));
    }
    return true;
}

// Starts a thread; false when the system has none to give.
template <typename Body> bool runDetached(Body body) {
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Initialises the audio subsystem and opens the device. When the caller has
// gone, whatever opened is closed again here.
void openOnItsThread(std::shared_ptr<SdlCall> call, SDL_AudioSpec want) {
    bool subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
    char error[200] = "";
    if (subsystem) {
        // No changes allowed: SDL converts to whatever the hardware takes.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            std::snprintf(error, sizeof error, "%s", SDL_GetError()); // SDL's error is per thread
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem = false;
        }
    } else {
        std::snprintf(error, sizeof error, "%s", SDL_GetError());
    }
    // SDL keeps data of its own (its error text) for a thread it did not
    // start; this one hands it back before it ends.
    struct ThreadData {
        ~ThreadData() { SDL_TLSCleanup(); }
    } threadData;
    std::lock_guard<std::mutex> held(call->lock);
    if (call->abandoned) {
        if (device)
            SDL_CloseAudioDevice(device);
        if (subsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    call->subsystem = subsystem;
    call->device = device;
    call->have = have;
    std::memcpy(call->error, error, sizeof error);
    call->finished = true;
    call->finishedSignal.notify_all();
}

bool failOpen(const char** error, const char* reason) {
    std::snprintf(sdlAudio.error, sizeof sdlAudio.error, "the sound device does not open: %s", reason);
    *error = sdlAudio.error;
    return false;
}
} // namespace

void quietAlsa(); // alsa_quiet_sdl.cpp

namespace {
namespace sdl {

bool openSystemAudio(const AudioDeviceSettings& settings, const char** error) {
    quietAlsa();
    SDL_LogSetOutputFunction(keepSdlLine, nullptr);
    {
        std::lock_guard<std::mutex> held(lastSdlLineLock);
        lastSdlLine[0] = 0;
    }
    sdlAudio.playing.store(false);
    sdlAudio.ring = nullptr;
    sdlAudio.ringFrames = 0;
    sdlAudio.consumed.store(0);
    SDL_AudioSpec want{};
    want.freq = settings.rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = periodFrames;
    want.callback = playRing;
    const uint32_t quantum = pipewireQuantum(settings.rate);
    auto call = std::make_shared<SdlCall>();
    if (!runDetached([call, want] { openOnItsThread(call, want); }))
        return failOpen(error, "no thread to open it on");
    if (!awaitCall(*call, openDeadlineMs)) {
        static char reason[96];
        if (quitSignalPending())
            std::snprintf(reason, sizeof reason, "a quit signal came first");
        else
            std::snprintf(reason, sizeof reason, "the sound system did not answer within %u s",
                          static_cast<unsigned>(openDeadlineMs / 1000));
        return failOpen(error, reason);
    }
    if (call->device == 0)
        return failOpen(error, call->error);
    sdlAudio.subsystem = call->subsystem;
    sdlAudio.device = call->device;
    const SDL_AudioSpec have = call->have;
    sdlAudio.rate = settings.rate; // SDL converts to it
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool alsa = driverIs(driver, "alsa");
    sdlAudio.bufferFrames = driverIs(driver, "pipewire") ? quantum : have.samples * (alsa ? 2u : 1u);
    sdlAudio.throughServer = alsa || driverIs(driver, "pulseaudio");
    sdlAudio.latencyFrames.store(sdlAudio.bufferFrames);
    return true;
}

bool startSystemAudio(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame, const char**) {
    SDL_LockAudioDevice(sdlAudio.device);
    sdlAudio.ring = ring;
    sdlAudio.ringFrames = ringFrames;
    sdlAudio.firstFrame = firstFrame;
    sdlAudio.consumed.store(firstFrame, std::memory_order_relaxed);
    sdlAudio.started.store(false, std::memory_order_relaxed);
    sdlAudio.callbacks.store(0, std::memory_order_relaxed);
    sdlAudio.clocked.store(false, std::memory_order_relaxed);
    sdlAudio.lastPosition.store(firstFrame, std::memory_order_relaxed);
    sdlAudio.lastCallbackUs.store(static_cast<int64_t>(clockUs()), std::memory_order_relaxed);
    sdlAudio.lastQueryUs = 0;
    sdlAudio.lost.store(false, std::memory_order_relaxed);
    sdlAudio.measured = false;
    sdlAudio.playing.store(true, std::memory_order_release);
    SDL_UnlockAudioDevice(sdlAudio.device);
    SDL_PauseAudioDevice(sdlAudio.device, 0);
    return true;
}

namespace {
// Once: the reason, the clock anchored at the position reached, then the
// flag; the callback plays silence from then on.
void loseDevice(const char* reason, int64_t nowUs) {
    std::lock_guard<std::mutex> held(lastSdlLineLock);
    if (lastSdlLine[0])
        std::snprintf(sdlAudio.lostReason, sizeof sdlAudio.lostReason, "%s (%s)", reason, lastSdlLine);
    else
        std::snprintf(sdlAudio.lostReason, sizeof sdlAudio.lostReason, "%s", reason);
    const uint64_t reached = sdlAudio.lastPosition.load(std::memory_order_relaxed) - sdlAudio.firstFrame;
    sdlAudio.firstHeardUs.store(nowUs - static_cast<int64_t>(reached * 1000000u / sdlAudio.rate),
                                std::memory_order_relaxed);
    sdlAudio.playing.store(false, std::memory_order_release);
    sdlAudio.lost.store(true, std::memory_order_release);
}

// Whether the device still plays; finds a loss on the position's thread.
bool devicePlays(int64_t nowUs) {
    if (sdlAudio.lost.load(std::memory_order_acquire))
        return false;
    const int64_t lastQuery = sdlAudio.lastQueryUs;
    sdlAudio.lastQueryUs = nowUs;
    if (lastQuery && nowUs - lastQuery > processAwayUs) {
        // The process itself was away: the device gets a fresh while.
        sdlAudio.lastCallbackUs.store(nowUs, std::memory_order_relaxed);
        return true;
    }
    if (SDL_GetAudioDeviceStatus(sdlAudio.device) == SDL_AUDIO_STOPPED) {
        loseDevice("the sound system closed it", nowUs);
        return false;
    }
    if (nowUs - sdlAudio.lastCallbackUs.load(std::memory_order_relaxed) > silentDeviceUs) {
        loseDevice("it took no sound for 5 s", nowUs);
        return false;
    }
    return true;
}
} // namespace

uint64_t systemAudioPosition() {
    const int64_t nowUs = static_cast<int64_t>(clockUs());
    const uint64_t consumed = sdlAudio.consumed.load(std::memory_order_acquire);
    uint64_t position = sdlAudio.firstFrame;
    const bool plays = devicePlays(nowUs);
    if (sdlAudio.clocked.load(std::memory_order_acquire) || !plays) {
        // The clock since the first frame was heard, never past what the
        // callback has taken while the device plays.
        const int64_t sinceUs = nowUs - sdlAudio.firstHeardUs.load(std::memory_order_relaxed);
        if (sinceUs > 0)
            position += static_cast<uint64_t>(sinceUs) * static_cast<uint64_t>(sdlAudio.rate) / 1000000u;
        if (plays && position > consumed) {
            // Behind the clock by more than a period: the device stalled.
            // What it has taken is heard a latency later; the clock starts
            // again from there.
            const uint64_t latency = sdlAudio.latencyFrames.load(std::memory_order_relaxed);
            if (position > consumed + periodFrames && consumed > sdlAudio.firstFrame + latency) {
                const uint64_t heard = consumed - latency;
                sdlAudio.firstHeardUs.store(
                    nowUs - static_cast<int64_t>((heard - sdlAudio.firstFrame) * 1000000u / sdlAudio.rate),
                    std::memory_order_relaxed);
                position = heard;
            } else {
                position = consumed;
            }
        }
    } else {
        // Before the latency is known: what the callback took is heard the
        // driver's buffer later.
        const uint64_t latency = sdlAudio.latencyFrames.load(std::memory_order_relaxed);
        if (consumed > sdlAudio.firstFrame + latency)
            position = consumed - latency;
    }
    // Never backwards: the mixer would take a block behind the one it knows
    // for a whole round of the ring and mix all of it anew.
    const uint64_t last = sdlAudio.lastPosition.load(std::memory_order_relaxed);
    if (position < last)
        return last;
    sdlAudio.lastPosition.store(position, std::memory_order_relaxed);
    return position;
}

const char* systemAudioLost() { return sdlAudio.lost.load(std::memory_order_acquire) ? sdlAudio.lostReason : ""; }

// The first call after the first few callbacks measures the latency (about
// 0.1 s: the server's figure settles once sound flows); until then the
// device counts as not started. Main thread only.
AudioDeviceTiming systemAudioTiming() {
    AudioDeviceTiming t;
    t.started = sdlAudio.started.load(std::memory_order_acquire);
    if (t.started && !sdlAudio.measured &&
        sdlAudio.callbacks.load(std::memory_order_acquire) < settleCallbacks &&
        static_cast<int64_t>(clockUs()) - sdlAudio.firstCallbackUs.load(std::memory_order_relaxed) < settleUs)
        t.started = false;
    if (t.started && !sdlAudio.measured) {
        sdlAudio.measured = true;
        const double rate = sdlAudio.rate;
        uint64_t fullUs = static_cast<uint64_t>(sdlAudio.bufferFrames * 1e6 / rate);
        if (sdlAudio.throughServer) {
            uint64_t best = 0;
            bool answered = false;
            for (int i = 0; i < 6; ++i) {
                uint64_t usec = 0;
                if (!serverStreamLatencyUs(300, &usec))
                    break;
                answered = true;
                best = usec > best ? usec : best;
                sleepMs(15);
            }
            if (answered)
                fullUs = best;
        }
        sdlAudio.latencyFrames.store(static_cast<uint32_t>(fullUs * rate / 1e6 + 0.5));
        // After the queries, so that every callback so far has had its say.
        sdlAudio.firstHeardUs.store(sdlAudio.fullSinceUs.load(std::memory_order_relaxed) +
                                    static_cast<int64_t>(fullUs));
        sdlAudio.clocked.store(true, std::memory_order_release);
    }
    t.latencyFrames = sdlAudio.latencyFrames.load();
    t.firstHeardMs = static_cast<uint32_t>(static_cast<uint64_t>(sdlAudio.firstHeardUs.load()) / 1000u);
    return t;
}

void systemAudioRingWritten() { sdlAudio.published.fetch_add(1, std::memory_order_release); }

void setPosition(uint64_t) {} // the device keeps its own

void closeSystemAudio() {
    // From here the callback plays silence; the lock waits out a callback
    // that is reading the ring now (it never waits on the device itself).
    sdlAudio.playing.store(false, std::memory_order_release);
    if (sdlAudio.device) {
        SDL_LockAudioDevice(sdlAudio.device);
        SDL_UnlockAudioDevice(sdlAudio.device);
    }
    const SDL_AudioDeviceID device = sdlAudio.device;
    const bool subsystem = sdlAudio.subsystem;
    sdlAudio.device = 0;
    sdlAudio.subsystem = false;
    sdlAudio.ring = nullptr;
    sdlAudio.ringFrames = 0;
    if (!device && !subsystem)
        return;
    // A close that does not come back in time is left to finish on its own
    // thread: the process may end first.
    auto call = std::make_shared<SdlCall>();
    const bool started = runDetached([call, device, subsystem] {
        if (device)
            SDL_CloseAudioDevice(device);
        if (subsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_TLSCleanup(); // as the open's thread does
        std::lock_guard<std::mutex> held(call->lock);
        call->finished = true;
        call->finishedSignal.notify_all();
    });
    if (started)
        awaitCall(*call, closeDeadlineMs);
}

} // namespace sdl
} // namespace

const AudioBackendOps systemAudioOps = {
    .open = sdl::openSystemAudio,
    .start = sdl::startSystemAudio,
    .position = sdl::systemAudioPosition,
    .timing = sdl::systemAudioTiming,
    .ringWritten = sdl::systemAudioRingWritten,
    .lost = sdl::systemAudioLost,
    .setPosition = sdl::setPosition,
    .close = sdl::closeSystemAudio,
};
