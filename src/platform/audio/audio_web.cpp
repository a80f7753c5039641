// The sound device in the browser: an AudioWorklet (web/sound_worklet.js) on
// the page's AudioContext plays the ring's frames in order. The page's one
// thread owns the ring, so the device gets the frames as messages: the
// whole ring from the first frame at the start, then each block as the ring's
// writer writes it (audioRingWritten), which is the ring played on, round
// after round. The worklet keeps them in a queue; a queue that runs dry
// plays silence and counts it.
//
// When the sound is heard: the AudioContext says which of its frames leaves
// the output now (getOutputTimestamp: the context time at a performance.now
// moment); the first frame of the ring was the context's frame at which the
// worklet began to play (it tells). The heard position is the context time
// since then, in frames, and the first frame was heard at that moment's
// performance.now, which is the show's clock.
//
// A browser that keeps the AudioContext suspended until the user acts (its
// autoplay rule) gets a "click to start" line on the page; the start waits
// for the click.
#include "platform/audio/audio_backend.h"
#include "platform/clock/clock.h"

#include <emscripten.h>

#include <cstdint>

// clang-format off
EM_ASYNC_JS(int, webSoundOpen, (int rate), {
    const sound = Module.zynSound = { rate: rate, started: false, startTime: 0, error: "" };
    try {
        const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
        if (!Context) { sound.error = "this browser has no Web Audio"; return 0; }
        sound.context = new Context({ sampleRate: rate, latencyHint: "interactive" });
        if (!sound.context.audioWorklet) { sound.error = "this page cannot run an AudioWorklet (it needs http:// or https://)"; return 0; }
        await sound.context.audioWorklet.addModule(Module.locateFile ? Module.locateFile("sound_worklet.js", "") : "sound_worklet.js");
        sound.node = new AudioWorkletNode(sound.context, "zyn-sound", { numberOfInputs: 0, outputChannelCount: [2] });
        sound.node.port.onmessage = (e) => {
            if (e.data.started !== undefined) { sound.started = true; sound.startTime = e.data.started; }
            if (e.data.tap && sound.onTap) sound.onTap(e.data);
        };
        sound.node.connect(sound.context.destination);
        if (sound.context.state !== "running") {
            try { await Promise.race([sound.context.resume(), new Promise((r) => setTimeout(r, 300))]); } catch (e) {}
        }
        if (sound.context.state !== "running") {
            // The browser waits for the user: one click (or key) starts it.
            await new Promise((resolve) => {
                const go = () => { sound.context.resume().then(resolve); };
                if (Module.askForClick) Module.askForClick(go); else { addEventListener("click", go, { once: true }); }
            });
        }
        if (Module.onSoundReady) Module.onSoundReady(sound);
        return 1;
    } catch (e) {
        sound.error = "the sound does not start: " + e.message;
        return 0;
    }
});

EM_JS(int, webSoundErrorLength, (), { return lengthBytesUTF8(Module.zynSound ? Module.zynSound.error : "") + 1; });
EM_JS(void, webSoundError, (char* out, int size), { stringToUTF8(Module.zynSound ? Module.zynSound.error : "", out, size); });

// Frames [first, first + count) of the ring at ring (16-bit stereo), to the
// worklet's queue, in order.
EM_JS(void, webSoundPost, (const int16_t* ring, uint32_t first, uint32_t count), {
    const sound = Module.zynSound;
    if (!sound || !sound.node || count === 0) return;
    const frames = HEAP16.slice((ring >> 1) + 2 * first, (ring >> 1) + 2 * (first + count));
    sound.node.port.postMessage({ frames: frames }, [frames.buffer]);
});

EM_JS(void, webSoundPlay, (), { const s = Module.zynSound; if (s && s.node) s.node.port.postMessage({ play: true }); });

// The frames heard since the first one, and when (performance.now ms) the
// first one was heard; -1 before the worklet has begun.
EM_JS(double, webSoundHeardFrames, (), {
    const s = Module.zynSound;
    if (!s || !s.started) return -1;
    const t = s.context.getOutputTimestamp ? s.context.getOutputTimestamp() : {};
    let heard = t.contextTime;
    if (heard === undefined || heard === 0) heard = s.context.currentTime - (s.context.outputLatency || s.context.baseLatency || 0);
    const frames = Math.floor((heard - s.startTime) * s.rate);
    return frames > 0 ? frames : 0;
});
EM_JS(double, webSoundFirstHeardMs, (), {
    const s = Module.zynSound;
    if (!s || !s.started) return -1;
    const t = s.context.getOutputTimestamp ? s.context.getOutputTimestamp() : {};
    if (t.contextTime && t.performanceTime) return t.performanceTime + (s.startTime - t.contextTime) * 1000;
    const latency = s.context.outputLatency || s.context.baseLatency || 0;
    return performance.now() + (s.startTime - s.context.currentTime + latency) * 1000;
});
EM_JS(double, webSoundLatencyFrames, (), {
    const s = Module.zynSound;
    if (!s || !s.context) return 0;
    return Math.round((s.context.outputLatency || s.context.baseLatency || 0) * s.rate);
});

EM_JS(void, webSoundClose, (), {
    const s = Module.zynSound;
    if (!s) return;
    try { if (s.node) { s.node.port.postMessage({ stop: true }); s.node.disconnect(); } } catch (e) {}
    if (Module.onSoundClosed) Module.onSoundClosed(s);
    Module.zynSound = null;
});
// clang-format on

namespace {
namespace web {

struct WebSound {
    bool open = false;
    bool playing = false;
    int rate = 44100;
    const int16_t* ring = nullptr;
    uint32_t ringFrames = 0;
    uint32_t blockFrames = 0;
    uint32_t firstFrame = 0;
    uint64_t postedTo = 0;
    char error[200] = "";
};
WebSound sound;

bool open(const AudioDeviceSettings& settings, const char** error) {
    sound = WebSound{};
    sound.rate = settings.rate;
    sound.blockFrames = settings.blockFrames;
    if (!webSoundOpen(settings.rate)) {
        int size = webSoundErrorLength();
        if (size > static_cast<int>(sizeof sound.error))
            size = sizeof sound.error;
        webSoundError(sound.error, size);
        *error = sound.error;
        return false;
    }
    sound.open = true;
    return true;
}

bool start(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame, const char** error) {
    if (!sound.open || ringFrames == 0 || firstFrame >= ringFrames) {
        *error = "the sound device cannot play this ring";
        return false;
    }
    sound.ring = ring;
    sound.ringFrames = ringFrames;
    sound.firstFrame = firstFrame;
    // The whole ring, freshly written, from the first frame on.
    webSoundPost(ring, firstFrame, ringFrames - firstFrame);
    sound.postedTo = ringFrames;
    webSoundPlay();
    sound.playing = true;
    return true;
}

// The writer has written the block after the last one handed over (blocks
// come in ring order, each written once the device has played it).
void ringWritten() {
    if (!sound.playing || sound.blockFrames == 0)
        return;
    const uint32_t at = static_cast<uint32_t>(sound.postedTo % sound.ringFrames);
    uint32_t count = sound.blockFrames;
    if (at + count > sound.ringFrames)
        count = sound.ringFrames - at;
    webSoundPost(sound.ring, at, count);
    sound.postedTo += count;
}

uint64_t position() {
    if (!sound.playing)
        return 0;
    double heard = webSoundHeardFrames();
    uint64_t frames = heard > 0 ? static_cast<uint64_t>(heard) : 0;
    // Never past what the worklet was given.
    const uint64_t given = sound.postedTo - sound.firstFrame;
    if (frames > given)
        frames = given;
    return sound.firstFrame + frames;
}

AudioDeviceTiming timing() {
    AudioDeviceTiming t;
    t.latencyFrames = static_cast<uint32_t>(webSoundLatencyFrames());
    const double first = webSoundFirstHeardMs();
    if (sound.playing && first >= 0) {
        t.started = true;
        // performance.now and the show's clock are one clock (clock_web.cpp).
        const double nowMs = static_cast<double>(systemClockUs()) / 1000.0;
        t.firstHeardMs = clockMs() - static_cast<uint32_t>(static_cast<int64_t>(nowMs - first));
    }
    return t;
}

const char* lost() { return ""; }
void setPosition(uint64_t) {}

void close() {
    webSoundClose();
    sound = WebSound{};
}

} // namespace web
} // namespace

const AudioBackendOps systemAudioOps = {
    .open = web::open,
    .start = web::start,
    .position = web::position,
    .timing = web::timing,
    .ringWritten = web::ringWritten,
    .lost = web::lost,
    .setPosition = web::setPosition,
    .close = web::close,
};
