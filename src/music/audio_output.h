// Audio output: the 100-block ring that the device loops, the block mixer
// that runs the sequencer and the mixer for one block and records the song
// position at its end, and the audio thread that re-mixes every block the
// device has left.
//
// Threads: openAudioOutput and startPlayback run on the main thread (the
// first fill of the ring happens there). Afterwards only the audio thread
// touches the module, channels, voices and ring; the main thread reads the
// heard block and the block positions, which are atomics.
#pragma once
#include "music/module.h"
#include "platform/audio/audio.h"

#include <cstdint>

constexpr int audioBlockCount = 100;

// blockFrames = (rate / 50 + 3) rounded down to a multiple of 4 (884 at
// 44100 Hz, about 20 ms); ringFrames = 100 blocks.
int32_t blockFramesFor(int32_t rate);

// Opens the device of the given backend at rate frames per second, sizes the
// ring, sets the ramp length and zeroes the voices. False when the device does
// not open; audioOutputError() then says why in one line.
bool openAudioOutput(int32_t rate, AudioBackend backend = AudioBackend::System, AudioSink sink = nullptr,
                     void* sinkUser = nullptr);
const char* audioOutputError();
// How long opening the output waited for the listener to let the sound play
// (a page's "click to start"), which start-up's time leaves out.
uint32_t audioOutputListenerWaitMs();

// Starts the song (or silence when module is null): sequencer set-up, all
// 100 blocks mixed on the calling thread, the device started at the ring's
// first frame, then the audio thread (none for the capture device, whose
// clock's owner calls audioStep itself). The module must outlive playback.
// A song that begins startFrame frames in (--start) has the whole blocks
// before that frame mixed and dropped first, the device starts inside the
// ring's first block at that very frame, and the sound fades in there.
bool startPlayback(Module* module, uint32_t startFrame = 0);

// The fade-in where the sound starts mid-song, so that it does not begin with
// a click: 5 ms, the first frame at 1/(length+1) of its level, rising
// linearly; integer steps that truncate towards zero, so that no sample grows.
uint32_t fadeInFramesFor(int32_t rate);
// Fades frames (count stereo frames) that lie `at` frames after the start.
void fadeIn(int16_t* frames, uint32_t count, uint64_t at, uint32_t length);

// The clock in ms at which the first frame played reaches the listener
// (audioDeviceTiming), once the device has started: waits for that up to
// timeoutMs, then takes the clock as it is.
uint32_t firstSoundHeardMs(uint32_t timeoutMs);

// The song frame being heard, as the device's position last said (the audio
// thread asks every 5 ms). True when that is the show's clock: a sound device
// that plays. The null and capture devices follow the clock themselves, and
// a lost device (audioDeviceLost) plays nothing.
bool heardSongFrame(uint64_t* frame);

// Mixes block writeBlock and moves writeBlock on.
void mixBlock();

// The audio thread's work, once: asks the device how far it has played and
// re-mixes every block it has finished. The real-time thread calls it every
// 5 ms; an off-line run calls it after moving its virtual clock.
void audioStep();

// The orderly stop the design leaves out: ends the audio thread, closes the
// device and frees the ring. Safe to call at any time.
void closeAudioOutput();

struct AudioOutputInfo {
    int32_t rate, blockFrames, ringFrames, rampFrames;
    int32_t writeBlock, heardBlock;
    const int16_t* ring; // ringFrames interleaved stereo frames
    uint32_t startFrame;    // the song frame the sound started from
    uint32_t latencyFrames; // the device's, as firstSoundHeardMs found it
};
AudioOutputInfo audioOutputInfo();
// The order position and row recorded at the end of mixing block b.
uint8_t blockOrder(int b);
uint8_t blockRow(int b);
