// The loaded song: song header and order list, unpacked patterns, instruments
// with envelopes and keymaps, samples decoded to 16-bit PCM, and the playback
// fields the sequencer and the block mixer move. Loaded once on the main
// thread; from the start of playback only the thread that mixes touches it.
//
// src/music stands on core and platform, beside geometry and textures, which
// it does not include; scenes and the show stand on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PatternCell {
    uint8_t note;       // 0 none, 1 ... 96 C-0 ... B-7, 255 key off
    uint8_t instrument; // 0 none, else 1-based (above 128 stored as 0)
    uint8_t volume;     // the volume-column byte
    uint8_t effect;
    uint8_t param;
};

struct Pattern {
    int32_t rows = 0;
    std::vector<PatternCell> cells; // rows x channelCount, row-major
};

struct EnvelopePoint {
    uint16_t tick;  // ticks from the envelope start
    uint16_t value; // 0 ... 64
};

struct Sample {
    // length frames of 16-bit PCM followed by 8 zero frames (16 bytes), so the
    // interpolating mixer may read past the last frame and the loop end.
    std::vector<int16_t> data;
    uint32_t length = 0;     // frames
    uint32_t loopStart = 0;  // frames; 0 without a loop
    uint32_t loopLength = 0; // frames; = length without a loop
    uint8_t volume = 0;      // 0 ... 64
    int8_t finetune = 0;
    int32_t panning = 0;     // 0 ... 255
    uint8_t bits = 0;        // 16 after loading
    uint8_t loopType = 0;    // 1 none, 2 forward, 4 ping-pong
    int8_t relativeNote = 0;
};

constexpr int maxInstrumentSamples = 16;
constexpr int maxEnvelopePoints = 12;
constexpr int keymapSize = 96;

struct Instrument {
    int32_t sampleCount = 0;
    // Slots beyond sampleCount refer to the shared empty sample.
    const Sample* samples[maxInstrumentSamples] = {};
    uint8_t keymap[keymapSize] = {};
    EnvelopePoint volumeEnvelope[maxEnvelopePoints] = {};
    EnvelopePoint panningEnvelope[maxEnvelopePoints] = {};
    uint8_t volumePointCount = 0, panningPointCount = 0;
    uint8_t volumeSustain = 0, volumeLoopStart = 0, volumeLoopEnd = 0;
    uint8_t panningSustain = 0, panningLoopStart = 0, panningLoopEnd = 0;
    uint8_t volumeType = 0, panningType = 0; // bit 0 on, bit 1 sustain, bit 2 loop
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0; // unused
    uint16_t fadeout = 0; // twice the stored value, subtracted per tick from 65536
};

// What a missing sample or an out-of-range instrument number plays: nothing.
extern const Sample emptySample;
extern const Instrument emptyInstrument;

struct Module {
    std::vector<Pattern> patterns; // patternSlotCount entries
    std::vector<Instrument> instruments;
    std::vector<std::unique_ptr<Sample>> sampleStore; // owns what instruments refer to

    int32_t samplesLeftInTick = 0; // output frames still to mix before the next tick
    int32_t samplesPerTick = 0;    // from the BPM
    uint16_t songLength = 0;
    uint16_t restartPosition = 0;
    uint16_t channelCount = 0;
    int32_t referencedPatternCount = 0; // 1 + highest pattern among the played orders
    int32_t patternSlotCount = 0;       // max(stored patterns, referencedPatternCount)
    uint16_t instrumentCount = 0;
    uint16_t moduleFlags = 0; // bit 0: linear frequency table
    uint16_t defaultSpeed = 0;
    uint16_t defaultBpm = 0;
    uint8_t orderList[256] = {};
    uint8_t initialGlobalVolume = 64;
    int32_t globalVolume = 0; // 0 ... 64

    // Sequencer position and timing; -1 in nextRow / nextOrderPosition means unset.
    int32_t tick = 0, speed = 0, bpm = 0, row = 0, orderPosition = 0;
    int32_t nextRow = -1, nextOrderPosition = -1;
};

constexpr int maxModuleChannels = 32;

// Parses an XM image. Every read is checked against size and every loop
// against its sample; a truncated or corrupt image gives no module and, when
// reason is given, one line that says why. Images that end exactly where an
// instrument would begin (songs saved short) load with the missing
// instruments empty.
std::unique_ptr<Module> loadModule(const uint8_t* image, size_t size, const char** reason = nullptr);
