// The wave-out device: the wave mapper in 16-bit stereo PCM, opened without a
// callback. The device plays the ring itself: a sound that starts inside the
// ring (a --start run) first plays the ring's tail from that frame through a
// header of its own, then one header over the whole ring, flagged begin-loop
// and end-loop with a loop count of 0xFFFFFFFF, repeats without end; the
// mixing thread rewrites each block in place once the device has left it.
// The position is the first frame plus waveOutGetPosition in bytes, widened
// past its 32-bit wrap. The device reports no latency: the first frame counts
// as heard when it is handed over.
#include "platform/win32.h"

#include "platform/audio.h"
#include "platform/clock.h"

#include <mmsystem.h>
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
    uint32_t startMs = 0;
    uint32_t lastBytes = 0; // the device's 32-bit byte count at the last query
    uint64_t bytes = 0;     // the same, not wrapped
    char error[256] = {};
};
WaveOut waveOut;
} // namespace

bool openSystemAudio(const AudioDeviceSettings& settings, const char** error) {
    waveOut = WaveOut{};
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
    return true;
}

void startSystemAudio(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame) {
    waveOut.firstFrame = firstFrame;
    if (firstFrame > 0 && firstFrame < ringFrames) {
        WAVEHDR& t = waveOut.tail;
        t = WAVEHDR{};
        t.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(ring + static_cast<size_t>(firstFrame) * 2));
        t.dwBufferLength = (ringFrames - firstFrame) * 4;
        waveOut.tailPrepared = waveOutPrepareHeader(waveOut.device, &t, sizeof t) == MMSYSERR_NOERROR;
    }
    WAVEHDR& h = waveOut.header;
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(ring));
    h.dwBufferLength = ringFrames * 4;
    h.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    h.dwLoops = 0xFFFFFFFF;
    waveOut.prepared = waveOutPrepareHeader(waveOut.device, &h, sizeof h) == MMSYSERR_NOERROR;
    // Both queued at once, so the loop follows the tail without a gap.
    waveOutPause(waveOut.device);
    bool ok = waveOut.prepared;
    if (ok && waveOut.tailPrepared)
        ok = waveOutWrite(waveOut.device, &waveOut.tail, sizeof waveOut.tail) == MMSYSERR_NOERROR;
    if (ok)
        ok = waveOutWrite(waveOut.device, &h, sizeof h) == MMSYSERR_NOERROR;
    waveOut.startMs = clockMs();
    waveOutRestart(waveOut.device);
    waveOut.started = ok;
}

AudioDeviceTiming systemAudioTiming() { return {waveOut.started, waveOut.startMs, 0}; }

uint64_t systemAudioPosition() {
    if (!waveOut.started)
        return waveOut.firstFrame;
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(waveOut.device, &time, sizeof time) != MMSYSERR_NOERROR)
        return waveOut.firstFrame + waveOut.bytes / 4;
    uint32_t now = time.wType == TIME_SAMPLES ? time.u.sample * 4 : time.u.cb;
    waveOut.bytes += static_cast<uint32_t>(now - waveOut.lastBytes); // modulo 2^32
    waveOut.lastBytes = now;
    return waveOut.firstFrame + waveOut.bytes / 4;
}

// The device reads the ring's memory directly; there is nothing to hand on.
void systemAudioRingWritten() {}

void closeSystemAudio() {
    if (!waveOut.device)
        return;
    waveOutReset(waveOut.device);
    if (waveOut.tailPrepared)
        waveOutUnprepareHeader(waveOut.device, &waveOut.tail, sizeof waveOut.tail);
    if (waveOut.prepared)
        waveOutUnprepareHeader(waveOut.device, &waveOut.header, sizeof waveOut.header);
    waveOutClose(waveOut.device);
    waveOut = WaveOut{};
}

// The wave-out device says nothing of a loss the show could act on.
const char* systemAudioLost() { return ""; }
