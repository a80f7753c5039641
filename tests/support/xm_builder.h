// Tiny XM images built in code for the tests (music, fuzz regressions) and the
// music benchmark: a song header, patterns written as unpacked cells,
// instruments of 263-byte headers with 40-byte sample headers, delta-coded data.
#pragma once
#include "support/gl_test.h"
#include "music/module.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct TestSample {
    std::vector<int16_t> frames; // values, delta-coded when written
    bool sixteenBit = true;
    uint32_t loopStart = 0, loopLength = 0; // frames
    uint8_t type = 0;                       // loop bits 0-1 (bit 4 is set from sixteenBit)
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
};

struct TestEnvelope {
    std::vector<EnvelopePoint> points;
    uint8_t type = 0, sustain = 0, loopStart = 0, loopEnd = 0;
};

struct TestInstrument {
    std::vector<TestSample> samples;
    TestEnvelope volume, panning;
    uint16_t fadeout = 0; // as stored (the loader doubles it)
};

struct TestPattern {
    int rows = 64;
    std::vector<PatternCell> cells; // rows x channels; empty = all empty cells
};

struct TestSong {
    int channels = 2;
    uint16_t flags = 1; // linear table
    uint16_t speed = 6, bpm = 125;
    uint16_t restart = 0;
    std::vector<uint8_t> orders{0};
    std::vector<TestPattern> patterns{TestPattern{}};
    std::vector<TestInstrument> instruments;

    PatternCell& cell(int pattern, int row, int channel) {
        TestPattern& p = patterns[static_cast<size_t>(pattern)];
        if (p.cells.empty())
            p.cells.assign(static_cast<size_t>(p.rows * channels), PatternCell{});
        return p.cells[static_cast<size_t>(row * channels + channel)];
    }
};

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}

inline std::vector<uint8_t> buildXm(const TestSong& song) {
    const char id[] = "Extended Module: ";
    std::vector<uint8_t> out(id, id + 17);
    out.resize(37, ' ');
    out.push_back(0x1A);
    out.resize(58, ' ');
    put16(out, 0x0104);
    put32(out, 276);
    put16(out, static_cast<uint32_t>(song.orders.size()));
    put16(out, song.restart);
    put16(out, static_cast<uint32_t>(song.channels));
    put16(out, static_cast<uint32_t>(song.patterns.size()));
    put16(out, static_cast<uint32_t>(song.instruments.size()));
    put16(out, song.flags);
    put16(out, song.speed);
    put16(out, song.bpm);
    for (int i = 0; i < 256; ++i)
        out.push_back(i < static_cast<int>(song.orders.size()) ? song.orders[static_cast<size_t>(i)] : 0);
    for (const TestPattern& p : song.patterns) {
        std::vector<uint8_t> packed;
        for (int i = 0; i < p.rows * song.channels; ++i) {
            PatternCell c = p.cells.empty() ? PatternCell{} : p.cells[static_cast<size_t>(i)];
            // Packed form with every present field announced.
            uint8_t flags = 0x80 | (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                            (c.effect ? 8 : 0) | (c.param ? 16 : 0);
            packed.push_back(flags);
            if (c.note)
                packed.push_back(c.note == 255 ? 97 : c.note);
            if (c.instrument)
                packed.push_back(c.instrument);
            if (c.volume)
                packed.push_back(c.volume);
            if (c.effect)
                packed.push_back(c.effect);
            if (c.param)
                packed.push_back(c.param);
        }
        put32(out, 9);
        out.push_back(0);
        put16(out, static_cast<uint32_t>(p.rows));
        put16(out, static_cast<uint32_t>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (const TestInstrument& inst : song.instruments) {
        size_t base = out.size();
        put32(out, inst.samples.empty() ? 29 : 263);
        out.resize(base + 27, 0);
        put16(out, static_cast<uint32_t>(inst.samples.size()));
        if (inst.samples.empty())
            continue;
        put32(out, 40);
        out.resize(base + 33 + 96, 0); // keymap: every note on sample 0
        auto envelope = [&](const TestEnvelope& e) {
            for (int k = 0; k < 12; ++k) {
                EnvelopePoint pt = k < static_cast<int>(e.points.size()) ? e.points[static_cast<size_t>(k)]
                                                                          : EnvelopePoint{0, 0};
                put16(out, pt.tick);
                put16(out, pt.value);
            }
        };
        envelope(inst.volume);
        envelope(inst.panning);
        out.push_back(static_cast<uint8_t>(inst.volume.points.size()));
        out.push_back(static_cast<uint8_t>(inst.panning.points.size()));
        out.push_back(inst.volume.sustain);
        out.push_back(inst.volume.loopStart);
        out.push_back(inst.volume.loopEnd);
        out.push_back(inst.panning.sustain);
        out.push_back(inst.panning.loopStart);
        out.push_back(inst.panning.loopEnd);
        out.push_back(inst.volume.type);
        out.push_back(inst.panning.type);
        out.resize(out.size() + 4, 0); // vibrato
        put16(out, inst.fadeout);
        out.resize(base + 263, 0);
        for (const TestSample& s : inst.samples) {
            uint32_t unit = s.sixteenBit ? 2 : 1;
            put32(out, static_cast<uint32_t>(s.frames.size()) * unit);
            put32(out, s.loopStart * unit);
            put32(out, s.loopLength * unit);
            out.push_back(s.volume);
            out.push_back(static_cast<uint8_t>(s.finetune));
            out.push_back(static_cast<uint8_t>(s.type | (s.sixteenBit ? 16 : 0)));
            out.push_back(s.panning);
            out.push_back(static_cast<uint8_t>(s.relativeNote));
            out.push_back(0);
            out.resize(out.size() + 22, ' ');
        }
        for (const TestSample& s : inst.samples) {
            int16_t last = 0;
            for (int16_t v : s.frames) {
                int16_t delta = static_cast<int16_t>(v - last);
                last = v;
                if (s.sixteenBit)
                    put16(out, static_cast<uint16_t>(delta));
                else
                    out.push_back(static_cast<uint8_t>(delta >> 8));
            }
        }
    }
    return out;
}

// A sample of n frames counting up from 0 in steps of step.
inline TestSample rampSample(int n, int step = 100) {
    TestSample s;
    for (int i = 0; i < n; ++i)
        s.frames.push_back(static_cast<int16_t>(i * step));
    return s;
}

// The real modules of other people: $ZYN_XM_DIR, else shared/xm beside the
// source tree, where the team's machines and CI keep them. They are not in
// the repository: none of them was written for zyn.
inline std::string sharedXmDir() {
    const char* dir = std::getenv("ZYN_XM_DIR");
    return dir && *dir ? dir : sourcePath("../shared/xm");
}

// The skip message of a test whose module is not there: where it looked, and
// what to set.
inline std::string noSharedModule(const std::string& path) {
    return "no module at " + path + ": set ZYN_XM_DIR to a folder of real XM modules (songs/ and tests/)";
}
