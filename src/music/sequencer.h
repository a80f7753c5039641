// The sequencer: rows and ticks of the playing module, the effects and the
// volume column, the envelopes and fade-out, and the voices they drive.
//
// Periods are linear-table units: 64 per semitone, 768 per octave; note n
// (0-based, after the relative note) has period 7680 - 64 n - finetune / 2.
#pragma once
#include "music/module.h"

#include <cstdint>

// Which way a voice walks its sample; a ping-pong loop turns it at each end.
// The values are the ones the player has always stored.
enum class PlayDirection : int32_t { Forward = 1, Backward = 2 };

// The mixer's playback record of one sounding sample.
struct Voice {
    int32_t index = 0;
    int32_t volume = 0;  // 0 ... 127
    int32_t panning = 0; // 0 ... 255; 255 is all on the first side of a frame
    const Sample* sample = nullptr;
    int32_t targetLeft = 0, targetRight = 0; // 0 ... 127, what the sides ramp to
    uint32_t position = 0, positionFraction = 0; // 32.32 frame index
    uint32_t stepFraction = 0, stepInteger = 1;  // 32.32 frames per output frame
    PlayDirection direction = PlayDirection::Forward;
    int32_t seenTargetLeft = 0, seenTargetRight = 0; // targets when the ramp began
    int32_t currentLeft = 0, currentRight = 0;       // volumes applied, 24.8
    float rampDeltaLeft = 0, rampDeltaRight = 0;     // per frame, in 1/255 units
    int32_t rampFramesLeft = 0;
};

enum : uint8_t {
    updatePitch = 1,
    updateVolume = 2,
    updatePanning = 4,
    updateStart = 8,
};

struct Channel {
    uint8_t note = 0; // 0 ... 95
    uint8_t updateFlags = 0;
    Voice* voice = nullptr; // voice c, or its partner c + 32 after a note start
    int32_t period = 0;
    int32_t channelVolume = 0;  // 0 ... 64
    int32_t channelPanning = 0; // nominally 0 ... 255; slides do not clamp it
    int32_t volumeOffset = 0;   // tremor, per tick
    int32_t periodOffset = 0;   // arpeggio, per tick
    int32_t volumeEnvelopeTick = 0, volumeEnvelopePoint = 0;
    int32_t volumeEnvelopeValue = 0; // 16.16
    int32_t envelopeVolume = 0;      // 0 ... 64
    int32_t volumeEnvelopeStep = 0;  // 16.16 per tick
    uint8_t volumeEnvelopeDone = 0;
    int32_t panningEnvelopeTick = 0, panningEnvelopePoint = 0;
    int32_t panningEnvelopeValue = 0;
    int32_t envelopePanning = 0; // 0 ... 64, 32 = centre
    int32_t panningEnvelopeStep = 0;
    uint8_t panningEnvelopeDone = 0;
    int32_t fadeoutVolume = 0; // 65536 full, 0 silent
    uint8_t keyOff = 0;
    uint8_t instrumentIndex = 0; // 0-based
    uint8_t realNote = 0;        // note + the sample's relative note
    int32_t targetPeriod = 0;
    uint8_t portaDownSpeed = 0, portaUpSpeed = 0, volumeSlideParam = 0;
    int32_t tonePortaTarget = 0;
    uint8_t tonePortaSpeed = 0;
    uint8_t tremorCounter = 0, tremorOn = 0, tremorOff = 0;
    uint8_t fineVolumeUpParam = 0;
};

constexpr int channelCountMax = 32;
constexpr int voiceCount = 256; // allocated
constexpr int mixedVoiceCount = 64;

// The sequencer's and mixer's process-wide state. Owned by whichever thread
// mixes: the main thread during the first fill, the audio thread afterwards.
struct SequencerState {
    int32_t rate = 44100;    // output frames per second
    int32_t rampFrames = 128; // R: rate * 128 / 44100
    Channel channels[channelCountMax];
    Voice voices[voiceCount];
};
SequencerState& sequencer();

// Sets the output rate and ramp length and zeroes all 256 voices (each with
// its own index and step 1.0).
void initVoices(int32_t rate);

// The start of playback: position unset, global volume, speed and BPM from the
// header, channels zeroed with channel c on voice c.
void startSequencer(Module& module);

// samplesPerTick = trunc(rate * (1000 / (2 bpm / 5)) / 1000), at least 1.
void setTempo(Module& module, int32_t bpm);

// One tick: the row step on the first tick of a row, the tick step otherwise.
void advanceTick(Module& module);

// Pushes a channel's changed volume, panning, pitch and note start to its voice.
void applyChannel(Channel& channel, const Sample& sample, const Module& module);

// The pattern an order position plays; an empty 64-row pattern when none.
const Pattern& patternAtOrder(const Module& module, int32_t orderPosition);
