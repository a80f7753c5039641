// Audio output and the audio thread. Sections: state, open, block mixer,
// start and the thread, stop, the heard position.
#include "music/audio_output.h"

#include "music/mixer.h"
#include "music/playback.h"
#include "music/sequencer.h"
#include "platform/clock/clock.h"
#include "platform/thread/thread.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// ---- state --------------------------------------------------------------------

struct BlockPosition {
    std::atomic<uint8_t> order{0}; // low byte of orderPosition at the end of the block
    std::atomic<uint8_t> row{0};   // low byte of row
};

// Plain pointers, not owning members: the record must stay valid while a
// detached audio thread may still run at process exit.
struct AudioOutput {
    bool open = false;
    bool started = false;
    AudioBackend backend = AudioBackend::Null;
    int32_t rate = 44100;
    int32_t blockFrames = 0;
    int32_t ringFrames = 0;
    uint32_t startFrame = 0;
    uint32_t latencyFrames = 0; // the device's, once its first sound is heard
    uint32_t listenerWaitMs = 0; // the device's open waited this for the listener
    Module* module = nullptr;
    int16_t* pcm = nullptr;          // the ring the device loops
    float* accumulatorStore = nullptr;
    float* accumulator = nullptr;    // 16-byte aligned, ringFrames x 2 floats
    BlockPosition positions[audioBlockCount];
    // Written only by the side that mixes; atomic so that audioOutputInfo may
    // look at it from another thread.
    std::atomic<int32_t> writeBlock{0};
    std::atomic<int32_t> heardBlock{0};
    std::atomic<uint64_t> heardPosition{0}; // the device's position at the last step
    std::atomic<bool> threadRunning{false};
    std::atomic<bool> stopRequested{false};
    char error[300] = {};
};
AudioOutput output;

void freeRing() {
    delete[] output.pcm;
    delete[] output.accumulatorStore;
    output.pcm = nullptr;
    output.accumulatorStore = nullptr;
    output.accumulator = nullptr;
}

} // namespace

// ---- open -----------------------------------------------------------------------

int32_t blockFramesFor(int32_t rate) { return (rate / 50 + 3) & ~3; }

bool openAudioOutput(int32_t rate, AudioBackend backend, AudioSink sink, void* sinkUser) {
    closeAudioOutput();
    output.error[0] = '\0';
    if (rate < 1000 || rate > 384000) {
        std::snprintf(output.error, sizeof output.error, "the sound output cannot run at %d Hz", rate);
        return false;
    }
    AudioDeviceSettings settings;
    settings.backend = backend;
    settings.rate = rate;
    settings.sink = sink;
    settings.sinkUser = sinkUser;
    settings.blockFrames = static_cast<uint32_t>(blockFramesFor(rate));
    if (!openAudioDevice(settings)) {
        std::snprintf(output.error, sizeof output.error, "%s", audioDeviceError());
        return false;
    }
    output.open = true;
    output.listenerWaitMs = audioDeviceTiming().listenerWaitMs;
    output.backend = backend;
    output.rate = rate;
    output.blockFrames = blockFramesFor(rate);
    output.ringFrames = output.blockFrames * (1000 / 20) * 2;
    output.pcm = new int16_t[2 * static_cast<size_t>(output.ringFrames)]();
    output.accumulatorStore = new float[2 * static_cast<size_t>(output.ringFrames) + 64]();
    uintptr_t raw = reinterpret_cast<uintptr_t>(output.accumulatorStore);
    output.accumulator = reinterpret_cast<float*>((raw + 15) & ~uintptr_t{15});
    initVoices(rate);
    return true;
}

const char* audioOutputError() { return output.error; }

uint32_t audioOutputListenerWaitMs() { return output.listenerWaitMs; }

// ---- block mixer ------------------------------------------------------------------

namespace {
// The sequencer and the mixer over one block's frames, into acc (2 floats a
// frame), or with acc null only moved on through them; the song position at
// the block's end goes to slot b.
void sequenceBlock(int32_t b, float* acc) {
    Module* m = output.module;
    if (!m)
        return;
    const int32_t frames = output.blockFrames;
    int32_t done = 0;
    while (done < frames) {
        if (m->samplesLeftInTick == 0) {
            advanceTick(*m);
            m->samplesLeftInTick = m->samplesPerTick;
        }
        int32_t n = m->samplesLeftInTick < frames - done ? m->samplesLeftInTick : frames - done;
        mixVoices(acc ? acc + 2 * static_cast<size_t>(done) : nullptr, n);
        done += n;
        m->samplesLeftInTick -= n; // a tick may go on in the next block
    }
    output.positions[b].order.store(static_cast<uint8_t>(m->orderPosition), std::memory_order_relaxed);
    output.positions[b].row.store(static_cast<uint8_t>(m->row), std::memory_order_relaxed);
}
} // namespace

void mixBlock() {
    const int32_t b = output.writeBlock.load(std::memory_order_relaxed);
    const int32_t frames = output.blockFrames;
    float* acc = output.accumulator + 2 * static_cast<size_t>(b) * frames;
    std::memset(acc, 0, 2 * static_cast<size_t>(frames) * sizeof(float));
    sequenceBlock(b, acc);
    convertBlock(output.pcm + 2 * static_cast<size_t>(b) * frames, acc, frames);
    audioRingWritten();
    output.writeBlock.store(b + 1 == audioBlockCount ? 0 : b + 1, std::memory_order_relaxed);
}

void audioStep() {
    if (!output.started)
        return;
    uint64_t frames = audioDevicePosition();
    output.heardPosition.store(frames, std::memory_order_relaxed);
    int32_t playing = static_cast<int32_t>((frames % static_cast<uint64_t>(output.ringFrames)) /
                                           static_cast<uint64_t>(output.blockFrames));
    while (playing != output.writeBlock.load(std::memory_order_relaxed)) {
        mixBlock();
        int32_t heard = output.heardBlock.load(std::memory_order_relaxed) + 1;
        output.heardBlock.store(heard == audioBlockCount ? 0 : heard, std::memory_order_relaxed);
    }
}

bool heardSongFrame(uint64_t* frame) {
    if (!output.started || output.backend != AudioBackend::System || *audioDeviceLost())
        return false;
    // The device counts ring frames from the start frame's place in the
    // ring's first block.
    const uint64_t firstFrame = output.startFrame % static_cast<uint32_t>(output.blockFrames);
    const uint64_t position = output.heardPosition.load(std::memory_order_relaxed);
    *frame = output.startFrame + (position > firstFrame ? position - firstFrame : 0);
    return true;
}

// ---- start and the thread ------------------------------------------------------------

namespace {
void audioThreadBody() {
    while (!output.stopRequested.load(std::memory_order_acquire)) {
        audioStep();
        sleepMs(5);
    }
    output.threadRunning.store(false, std::memory_order_release);
}
} // namespace

uint32_t fadeInFramesFor(int32_t rate) { return static_cast<uint32_t>(rate) * 5 / 1000; }

void fadeIn(int16_t* frames, uint32_t count, uint64_t at, uint32_t length) {
    for (uint32_t i = 0; i < count && at + i < length; ++i) {
        const int32_t step = static_cast<int32_t>(at + i + 1);
        const int32_t steps = static_cast<int32_t>(length + 1);
        frames[2 * i] = static_cast<int16_t>(frames[2 * i] * step / steps);
        frames[2 * i + 1] = static_cast<int16_t>(frames[2 * i + 1] * step / steps);
    }
}

bool startPlayback(Module* module, uint32_t startFrame) {
    if (!output.open || output.started)
        return false;
    if (module)
        startSequencer(*module);
    output.module = module;
    for (BlockPosition& p : output.positions) {
        p.order.store(0, std::memory_order_relaxed);
        p.row.store(0, std::memory_order_relaxed);
    }
    std::memset(output.pcm, 0, 4 * static_cast<size_t>(output.ringFrames));
    // A show that starts late (--start) sequences the song forward first,
    // block by block, with the voices moved on but nothing mixed (the sound
    // would be thrown away); the device then starts inside the first block
    // of the ring at the frame asked for.
    const uint32_t skipBlocks = startFrame / static_cast<uint32_t>(output.blockFrames);
    const uint32_t firstFrame = startFrame % static_cast<uint32_t>(output.blockFrames);
    for (uint32_t k = 0; k < skipBlocks; ++k)
        sequenceBlock(static_cast<int32_t>(k % audioBlockCount), nullptr);
    output.writeBlock.store(0, std::memory_order_relaxed);
    output.heardBlock.store(0, std::memory_order_relaxed);
    // The first fill, on this thread: all 100 blocks before the device starts.
    do
        mixBlock();
    while (output.writeBlock.load(std::memory_order_relaxed) != 0);
    if (startFrame > 0) {
        const uint32_t length = fadeInFramesFor(output.rate);
        fadeIn(output.pcm + 2 * static_cast<size_t>(firstFrame), length, 0, length);
        audioRingWritten();
    }
    output.startFrame = startFrame;
    output.heardPosition.store(firstFrame, std::memory_order_relaxed);
    if (!startAudioDevice(output.pcm, static_cast<uint32_t>(output.ringFrames), firstFrame)) {
        std::snprintf(output.error, sizeof output.error, "%s", audioDeviceError());
        return false;
    }
    output.started = true;
    if (output.backend == AudioBackend::Capture)
        return true; // the owner of the virtual clock calls audioStep
    output.stopRequested.store(false, std::memory_order_relaxed);
    output.threadRunning.store(true, std::memory_order_release);
    if (!startThread(audioThreadBody)) {
        output.threadRunning.store(false, std::memory_order_relaxed);
        std::snprintf(output.error, sizeof output.error, "not enough memory: the system could not start the audio thread");
        return false;
    }
    return true;
}

// ---- stop --------------------------------------------------------------------------------

void closeAudioOutput() {
    if (output.threadRunning.load(std::memory_order_acquire)) {
        output.stopRequested.store(true, std::memory_order_release);
        while (output.threadRunning.load(std::memory_order_acquire))
            sleepMs(1);
    }
    if (output.open)
        closeAudioDevice();
    freeRing();
    output.open = false;
    output.started = false;
    output.startFrame = 0;
    output.latencyFrames = 0;
    output.module = nullptr;
    output.writeBlock.store(0, std::memory_order_relaxed);
    output.heardBlock.store(0, std::memory_order_relaxed);
    output.heardPosition.store(0, std::memory_order_relaxed);
}

// ---- the heard position --------------------------------------------------------------------

AudioOutputInfo audioOutputInfo() {
    return {output.rate,       output.blockFrames,
            output.ringFrames, sequencer().rampFrames,
            output.writeBlock.load(std::memory_order_relaxed), output.heardBlock.load(std::memory_order_relaxed),
            output.pcm,        output.startFrame,
            output.latencyFrames};
}

uint32_t firstSoundHeardMs(uint32_t timeoutMs) {
    for (uint32_t waited = 0; waited < timeoutMs; ++waited) {
        AudioDeviceTiming timing = audioDeviceTiming();
        output.latencyFrames = timing.latencyFrames;
        if (timing.started || !output.started)
            return timing.started ? timing.firstHeardMs : clockMs();
        sleepMs(1);
    }
    return clockMs();
}

uint8_t blockOrder(int b) { return output.positions[b].order.load(std::memory_order_relaxed); }
uint8_t blockRow(int b) { return output.positions[b].row.load(std::memory_order_relaxed); }

uint8_t playingRow() {
    return output.positions[output.heardBlock.load(std::memory_order_relaxed)].row.load(std::memory_order_relaxed);
}

uint8_t playingOrder() {
    return output.positions[output.heardBlock.load(std::memory_order_relaxed)].order.load(
        std::memory_order_relaxed);
}
