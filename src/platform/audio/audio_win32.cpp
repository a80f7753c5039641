// The wave-out device: the wave mapper in 16-bit stereo PCM, opened without a
// callback. The device plays the ring itself: a sound that starts inside the
// ring (a --start run) first plays the ring's tail from that frame through a
// header of its own, then one header over the whole ring, flagged begin-loop
// and end-loop with a loop count of 0xFFFFFFFF, repeats without end; the
// mixing thread rewrites each block in place once the device has left it.
// The position is the first frame plus waveOutGetPosition (in bytes, samples
// or milliseconds, as the driver answers), widened past its 32-bit wrap. The
// device reports no latency, so the first frame counts as heard when the
// position first moves: the time of that query less the frames it had
// already played, as the SDL device's clock starts when its device is full.
// Lacks: a latency (the device reports none) and a lost device (the wave
// mapper is not watched).
#include "platform/win32.h"

#include "platform/audio/audio_backend.h"
#include "platform/clock/clock.h"

#include <mmsystem.h>
#include <atomic>
#include <cstdio>

namespace {
struct WaveOut {
    HWAVEOUT device = nullptr;
    WAVEHDR tail{};   // the ring from the first frame to its end, once
    WAVEHDR header{}; // the whole ring, looping
    bool tailPrepared = false;
    bool prepared = false;
    bool started = false;
    uint32_t firstFrame = 0;
    int rate = 44100;
    // Set by the audio thread's position query, read by the main thread.
    std::atomic<bool> heard{false};   // the position has moved
    std::atomic<uint32_t> heardMs{0}; // when the first frame was heard
    uint32_t lastCount = 0; // the device's 32-bit count at the last query
    uint64_t bytes = 0;     // the bytes played, not wrapped
    char error[256] = {};
};
WaveOut waveOut;

void resetWaveOut() {
    waveOut.device = nullptr;
    waveOut.tail = WAVEHDR{};
    waveOut.header = WAVEHDR{};
    waveOut.tailPrepared = waveOut.prepared = waveOut.started = false;
    waveOut.firstFrame = 0;
    waveOut.rate = 44100;
    waveOut.heard.store(false);
    waveOut.heardMs.store(0);
    waveOut.lastCount = 0;
    waveOut.bytes = 0;
    waveOut.error[0] = 0;
}
} // namespace

namespace {
namespace win32 {

bool openSystemAudio(const AudioDeviceSettings& settings, const char** error) {
    resetWaveOut();
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(settings.rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = static_cast<DWORD>(settings.rate) * 4;
    MMRESULT result = waveOutOpen(&waveOut.device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        char reason[128] = "";
        waveOutGetErrorTextA(result, reason, sizeof reason);
        std::snprintf(waveOut.error, sizeof waveOut.error, "the sound device does not open: %s",
                      reason[0] ? reason : "no wave-out device");
        *error = waveOut.error;
        waveOut.device = nullptr;
        return false;
    }
    waveOut.rate = settings.rate;
    return true;
}

namespace {
// The device's 32-bit count in bytes, whatever unit it answered in; false
// when it did not answer.
bool deviceBytes(uint32_t* count) {
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(waveOut.device, &time, sizeof time) != MMSYSERR_NOERROR)
        return false;
    switch (time.wType) {
    case TIME_BYTES: *count = time.u.cb; return true;
    case TIME_SAMPLES: *count = time.u.sample * 4; return true;
    case TIME_MS:
        *count = static_cast<uint32_t>(static_cast<uint64_t>(time.u.ms) * static_cast<uint64_t>(waveOut.rate) * 4 / 1000);
        return true;
    default: return false;
    }
}

bool failStart(const char** error, const char* call, MMRESULT result) {
    char reason[128] = "";
    waveOutGetErrorTextA(result, reason, sizeof reason);
    std::snprintf(waveOut.error, sizeof waveOut.error, "the sound device does not play: %s failed (%s)", call,
                  reason[0] ? reason : "no reason given");
    *error = waveOut.error;
    return false;
}
} // namespace

bool startSystemAudio(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame, const char** error) {
    waveOut.firstFrame = firstFrame;
    if (firstFrame > 0 && firstFrame < ringFrames) {
        WAVEHDR& t = waveOut.tail;
        t = WAVEHDR{};
        t.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(ring + static_cast<size_t>(firstFrame) * 2));
        t.dwBufferLength = (ringFrames - firstFrame) * 4;
        MMRESULT r = waveOutPrepareHeader(waveOut.device, &t, sizeof t);
        if (r != MMSYSERR_NOERROR)
            return failStart(error, "waveOutPrepareHeader", r);
        waveOut.tailPrepared = true;
    }
    WAVEHDR& h = waveOut.header;
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(ring));
    h.dwBufferLength = ringFrames * 4;
    h.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    h.dwLoops = 0xFFFFFFFF;
    MMRESULT r = waveOutPrepareHeader(waveOut.device, &h, sizeof h);
    if (r != MMSYSERR_NOERROR)
        return failStart(error, "waveOutPrepareHeader", r);
    waveOut.prepared = true;
    // Both queued at once, so the loop follows the tail without a gap.
    waveOutPause(waveOut.device);
    if (waveOut.tailPrepared && (r = waveOutWrite(waveOut.device, &waveOut.tail, sizeof waveOut.tail)) != MMSYSERR_NOERROR)
        return failStart(error, "waveOutWrite", r);
    if ((r = waveOutWrite(waveOut.device, &h, sizeof h)) != MMSYSERR_NOERROR)
        return failStart(error, "waveOutWrite", r);
    deviceBytes(&waveOut.lastCount);
    waveOutRestart(waveOut.device);
    waveOut.started = true;
    return true;
}

// The audio thread's position queries find the first move.
AudioDeviceTiming systemAudioTiming() { return {waveOut.heard.load(), waveOut.heardMs.load(), 0, 0}; }

uint64_t systemAudioPosition() {
    if (!waveOut.started)
        return waveOut.firstFrame;
    uint32_t count = 0;
    if (!deviceBytes(&count))
        return waveOut.firstFrame + waveOut.bytes / 4;
    waveOut.bytes += static_cast<uint32_t>(count - waveOut.lastCount); // modulo 2^32
    waveOut.lastCount = count;
    if (!waveOut.heard.load(std::memory_order_relaxed) && waveOut.bytes > 0) {
        const uint64_t playedMs = waveOut.bytes / 4 * 1000 / static_cast<uint64_t>(waveOut.rate);
        waveOut.heardMs.store(clockMs() - static_cast<uint32_t>(playedMs));
        waveOut.heard.store(true);
    }
    return waveOut.firstFrame + waveOut.bytes / 4;
}

// The device reads the ring's memory directly; there is nothing to hand on.
void systemAudioRingWritten() {}

void setPosition(uint64_t) {} // the device keeps its own

void closeSystemAudio() {
    if (!waveOut.device)
        return;
    waveOutReset(waveOut.device);
    if (waveOut.tailPrepared)
        waveOutUnprepareHeader(waveOut.device, &waveOut.tail, sizeof waveOut.tail);
    if (waveOut.prepared)
        waveOutUnprepareHeader(waveOut.device, &waveOut.header, sizeof waveOut.header);
    waveOutClose(waveOut.device);
    resetWaveOut();
}

// The wave-out device says nothing of a loss the show could act on.
const char* systemAudioLost() { return ""; }

} // namespace win32
} // namespace

const AudioBackendOps systemAudioOps = {
    .open = win32::openSystemAudio,
    .start = win32::startSystemAudio,
    .position = win32::systemAudioPosition,
    .timing = win32::systemAudioTiming,
    .ringWritten = win32::systemAudioRingWritten,
    .lost = win32::systemAudioLost,
    .setPosition = win32::setPosition,
    .close = win32::closeSystemAudio,
};
