// The sound device in the browser: an AudioWorklet (web/sound_worklet.js) on
// the page's AudioContext plays the ring's frames in order. The page's one
// thread owns the ring, so the device gets the frames as messages: the
// whole ring from the first frame at the start, then each block as the ring's
// writer writes it (audioRingWritten), which is the ring played on, round
// after round. The worklet keeps them in a queue; a queue that runs dry
// plays silence, counts the frames it missed, and plays on from where it
// stopped when frames come again: the song waits.
//
// When the sound is heard: the AudioContext says which of its frames leaves
// the output now (getOutputTimestamp: the context time at a performance.now
// moment); the first frame of the ring was the context's frame at which the
// worklet began to play (it tells). The heard position is the context time
// since then, in frames, less the frames the worklet missed (it reports its
// played and missed frames every 93 ms and whenever its queue runs dry or
// fills again), never past the last frame it was given and never backwards.
// The picture follows that position (timeline.cpp), so a dry queue pauses
// the show in step and it goes on in step.
//
// A hidden page gets no animation frames, which is where the show's frames
// and the block mixer run (display_web.cpp); there the worklet's reports
// wake the show instead, so the sound is fed on and the show goes on in step
// behind the hidden page (a browser keeps a playing AudioContext running).
// A browser that suspends the context (statechange: a hidden page, a phone
// call) stops its time and so the show, which goes on when it runs again:
// the page asks it to resume when the page is shown, and on a click or key
// where that is not enough. A context the browser closes is a lost device.
//
// A browser that keeps the AudioContext suspended until the user acts (its
// autoplay rule) gets a "click to start" line on the page; the start waits
// for the click, and that wait is the listener's (timing().listenerWaitMs),
// not the start-up's. A context that does not start within resumeLimitMs of
// the click (no sound device: the promise never settles) is a failure with
// one line. The context is closed at the end.
#include "platform/audio/audio_backend.h"
#include "platform/clock/clock.h"

#include <emscripten.h>

#include <cstdint>

// clang-format off
EM_ASYNC_JS(int, webSoundOpen, (int rate), {
    const resumeLimitMs = 5000;
    const sound = Module.zynSound = { rate: rate, started: false, startTime: 0, error: "", played: 0, missed: 0,
        heardFrames: 0, listenerWaitMs: 0, closing: false, closedByBrowser: false };
    const resumed = () => new Promise((resolve) => {
        let done = false;
        const settle = (ok) => { if (!done) { done = true; resolve(ok); } };
        sound.context.resume().then(() => settle(true), () => settle(false));
        setTimeout(() => settle(false), resumeLimitMs);
    });
    try {
        const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
        if (!Context) { sound.error = "this browser has no Web Audio"; return 0; }
        sound.context = new Context({ sampleRate: rate, latencyHint: "interactive" });
        if (!sound.context.audioWorklet) {
            sound.error = "this page cannot play sound: an AudioWorklet needs a secure page (https://, or http://localhost)";
            return 0;
        }
        await sound.context.audioWorklet.addModule(Module.locateFile ? Module.locateFile("sound_worklet.js", "") : "sound_worklet.js");
        sound.node = new AudioWorkletNode(sound.context, "zyn-sound", { numberOfInputs: 0, outputChannelCount: [2] });
        sound.node.port.onmessage = (e) => {
            const m = e.data;
            if (m.started !== undefined) { sound.started = true; sound.startTime = m.started; }
            if (m.played !== undefined) {
                sound.played = m.played; sound.missed = m.missed;
                // A hidden page's turn (display_web.cpp).
                if (document.hidden && Module.zynWake) Module.zynWake();
            }
            if (m.tap && sound.onTap) sound.onTap(m);
        };
        sound.node.connect(sound.context.destination);
        // The browser may suspend the context later (a hidden page, another
        // program taking the device): asked to resume when the page is
        // shown or the user acts.
        sound.resume = () => {
            if (sound.context && !sound.closing && sound.context.state !== "running" && sound.context.state !== "closed")
                sound.context.resume().catch(() => {});
        };
        sound.context.onstatechange = () => {
            if (sound.context.state === "closed" && !sound.closing) sound.closedByBrowser = true;
            if (Module.onSoundState) Module.onSoundState(sound.context.state);
        };
        document.addEventListener("visibilitychange", sound.onVisibility = () => { if (!document.hidden) sound.resume(); });
        addEventListener("pointerdown", sound.resume);
        addEventListener("keydown", sound.resume);
        // Held from here (the browser's rule) until it runs after the click.
        const asked = performance.now();
        if (sound.context.state !== "running") {
            try { await Promise.race([sound.context.resume(), new Promise((r) => setTimeout(r, 300))]); } catch (e) {}
        }
        if (sound.context.state !== "running") {
            // The browser waits for the user: one click (or key) starts it.
            await new Promise((resolve) => {
                if (Module.askForClick) Module.askForClick(resolve); else addEventListener("click", resolve, { once: true });
            });
            if (!(await resumed()) || sound.context.state !== "running") {
                sound.error = "the sound did not start within " + resumeLimitMs / 1000 + " s of the click (is there a sound device?)";
                return 0;
            }
            sound.listenerWaitMs = performance.now() - asked;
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
EM_JS(double, webSoundListenerWaitMs, (), { return Module.zynSound ? Module.zynSound.listenerWaitMs : 0; });

// Frames [first, first + count) of the ring at ring (16-bit stereo), to the
// worklet's queue, in order.
EM_JS(void, webSoundPost, (const int16_t* ring, uint32_t first, uint32_t count), {
    const sound = Module.zynSound;
    if (!sound || !sound.node || count === 0) return;
    const frames = HEAP16.slice((ring >> 1) + 2 * first, (ring >> 1) + 2 * (first + count));
    sound.node.port.postMessage({ frames: frames }, [frames.buffer]);
});

EM_JS(void, webSoundPlay, (), { const s = Module.zynSound; if (s && s.node) s.node.port.postMessage({ play: true }); });

// The song's frames heard since the first one (the context's output time
// since the worklet began, less the frames it missed), and when
// (performance.now ms) the first one was heard; -1 before the worklet has
// begun.
EM_JS(double, webSoundHeardFrames, (), {
    const s = Module.zynSound;
    if (!s || !s.started) return -1;
    const t = s.context.getOutputTimestamp ? s.context.getOutputTimestamp() : {};
    let heard = t.contextTime;
    if (heard === undefined || heard === 0) heard = s.context.currentTime - (s.context.outputLatency || s.context.baseLatency || 0);
    const frames = Math.floor((heard - s.startTime) * s.rate) - s.missed;
    s.heardFrames = frames > 0 ? frames : 0;
    return s.heardFrames;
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
EM_JS(int, webSoundClosedByBrowser, (), { const s = Module.zynSound; return s && s.closedByBrowser ? 1 : 0; });

EM_JS(void, webSoundClose, (), {
    const s = Module.zynSound;
    if (!s) return;
    s.closing = true;
    try { if (s.node) { s.node.port.postMessage({ stop: true }); s.node.disconnect(); } } catch (e) {}
    if (s.onVisibility) document.removeEventListener("visibilitychange", s.onVisibility);
    if (s.resume) { removeEventListener("pointerdown", s.resume); removeEventListener("keydown", s.resume); }
    if (s.context && s.context.state !== "closed") s.context.close().catch(() => {});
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
    uint64_t heard = 0; // the last position given
    uint32_t listenerWaitMs = 0;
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
    sound.listenerWaitMs = static_cast<uint32_t>(webSoundListenerWaitMs());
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
    sound.heard = firstFrame;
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
    // Never past the last frame the worklet was given: at the frame after
    // it the ring's writer would read the whole ring as unplayed (the block
    // it writes next is the one being heard) and never write again.
    const uint64_t given = sound.postedTo - sound.firstFrame;
    if (frames + 1 > given)
        frames = given - 1;
    // Never backwards: a block the writer takes as played stays played.
    if (sound.firstFrame + frames < sound.heard)
        return sound.heard;
    sound.heard = sound.firstFrame + frames;
    return sound.heard;
}

AudioDeviceTiming timing() {
    AudioDeviceTiming t;
    t.latencyFrames = static_cast<uint32_t>(webSoundLatencyFrames());
    t.listenerWaitMs = sound.listenerWaitMs;
    const double first = webSoundFirstHeardMs();
    if (sound.playing && first >= 0) {
        t.started = true;
        // performance.now and the show's clock are one clock (clock_web.cpp).
        const double nowMs = static_cast<double>(systemClockUs()) / 1000.0;
        t.firstHeardMs = clockMs() - static_cast<uint32_t>(static_cast<int64_t>(nowMs - first));
    }
    return t;
}

const char* lost() { return webSoundClosedByBrowser() ? "the browser closed the page's sound" : ""; }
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
