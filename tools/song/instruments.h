// The song's seventeen instruments, each one synthesised sample. Pitched
// sounds are short single cycles or loops of whole cycles (32 frames = C-4 at
// relative note 0, 64 frames with relative note +12), drums are one-shots at
// the rate of the note they are played on, long noises are loops with a
// decaying envelope. Volume envelope ticks are sequencer ticks (about 18 ms).
//
// Sections: drums; pitched loops; noises; the table.
#pragma once
#include <cmath>
#include <vector>

#include "synth.h"
#include "xm_writer.h"

namespace song {

// Instrument numbers as the patterns write them (1-based).
enum InstrumentId {
    insKick = 1, insClap, insHat, insOpenHat, insBass, insPad, insLead, insPluck,
    insRiser, insCrash, insTom, insSub, insLeadEcho, insBell, insSnare, insSpare1, insSpare2
};

// ---- drums ---------------------------------------------------------------------

// Sine with a falling pitch, a soft click and a rounded tail; played at C-4.
inline Signal kickSignal() {
    const double rate = rateC4;
    const int n = 1250;
    Signal s(n);
    Noise noise(0x1234567u);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        const double f = 46.0 + 120.0 * std::exp(-t / 0.030) + 60.0 * std::exp(-t / 0.006);
        phase += f / rate;
        double amp = std::exp(-t / 0.13);
        const double tailFade = std::fmin(1.0, (n - i) / (0.03 * rate));
        amp *= tailFade;
        const double click = noise.next() * std::exp(-t / 0.0025) * 0.35;
        s[i] = std::tanh(1.6 * (std::sin(2 * pi * phase) * amp + click));
    }
    return s;
}

// Three quick noise bursts and a band-passed tail over a short tone; C-5.
inline Signal clapSignal() {
    const double rate = rateC5;
    const int n = 1800;
    Noise noise(0xC1A9u);
    Signal raw(n);
    for (int i = 0; i < n; ++i) raw[i] = noise.next();
    const Signal band = bandPass(raw, 1300.0, rate, 1.6);
    const Signal high = highPass(raw, 3000.0, rate);
    Signal s(n);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        double env = 0;
        for (int b = 0; b < 3; ++b) {
            const double tb = t - b * 0.009;
            if (tb >= 0) env = std::fmax(env, std::exp(-tb / 0.0035));
        }
        if (t >= 0.022) env = std::fmax(env, 0.8 * std::exp(-(t - 0.022) / 0.045));
        const double tone = std::sin(2 * pi * 190.0 * t) * std::exp(-t / 0.03) * 0.5;
        const double fade = std::fmin(1.0, (n - i) / (0.02 * rate));
        s[i] = std::tanh(2.5 * ((band[i] * 1.4 + high[i] * 0.6) * env + tone)) * fade;
    }
    return s;
}

// A tighter snare for fills and rolls; C-5.
inline Signal snareSignal() {
    const double rate = rateC5;
    const int n = 1100;
    Noise noise(0x5A5Eu);
    Signal raw(n);
    for (int i = 0; i < n; ++i) raw[i] = noise.next();
    const Signal high = highPass(raw, 1800.0, rate);
    Signal s(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        phase += (180.0 + 80.0 * std::exp(-t / 0.01)) / rate;
        const double fade = std::fmin(1.0, (n - i) / (0.015 * rate));
        s[i] = (high[i] * std::exp(-t / 0.04) + std::sin(2 * pi * phase) * std::exp(-t / 0.025) * 0.9) * fade;
    }
    return s;
}

// Metallic noise: six square partials and white noise, high-passed; C-6.
inline Signal metalNoise(int n, uint32_t seed) {
    const double rate = rateC6;
    static const double partials[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Noise noise(seed);
    Signal raw(n);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        double v = 0;
        for (double p : partials) v += std::sin(2 * pi * p * 8.0 * t) > 0 ? 1.0 : -1.0;
        raw[i] = v / 6.0 * 0.6 + noise.next() * 0.7;
    }
    return highPass(highPass(raw, 7000.0, rate), 6000.0, rate);
}

inline Signal hatSignal() {
    Signal s = metalNoise(900, 0x4A7u);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / rateC6;
        const double fade = std::fmin(1.0, (s.size() - i) / (0.004 * rateC6));
        s[i] = std::tanh(2.0 * s[i] * std::exp(-t / 0.012)) * fade;
    }
    return s;
}

// A tom: falling sine with a little noise; played at several notes; C-5.
inline Signal tomSignal() {
    const double rate = rateC5;
    const int n = 900;
    Noise noise(0x7070u);
    Signal s(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        phase += (150.0 + 90.0 * std::exp(-t / 0.02)) / rate;
        const double fade = std::fmin(1.0, (n - i) / (0.02 * rate));
        s[i] = (std::sin(2 * pi * phase) + noise.next() * 0.15 * std::exp(-t / 0.005)) * std::exp(-t / 0.07) * fade;
    }
    return s;
}

// ---- pitched loops ---------------------------------------------------------------

// One cycle of `period` frames from a wave function of phase.
template <typename Wave>
Signal cycle(int period, Wave wave) {
    Signal s(period);
    for (int i = 0; i < period; ++i) s[i] = wave(static_cast<double>(i) / period);
    return s;
}

// Saw and square, rounded off: the bass.
inline Signal bassCycle() {
    return cycle(64, [](double p) {
        return sawValue(p, 31, 7.0) * 0.8 + squareValue(p, 31, 5.0) * 0.5;
    });
}

inline Signal subCycle() {
    return cycle(32, [](double p) { return std::sin(2 * pi * p) + 0.18 * std::sin(4 * pi * p); });
}

// The lead: a bright saw and a square whose phases drift a few cents
// apart and back over a loop of 64 cycles of 32 frames; the echo takes a
// plain single saw cycle.
inline Signal leadLoop() {
    const int period = 32, cycles = 64, n = period * cycles;
    Signal s(n);
    for (int i = 0; i < n; ++i) {
        const double p = static_cast<double>(i) / period;
        const double driftA = 0.04 * std::sin(2 * pi * i / n);
        const double driftB = 0.03 * std::sin(2 * pi * 2.0 * i / n + 1.9);
        s[i] = sawValue(p + driftA, 15, 12.0) * 0.6 + sawValue(p - driftA + 0.37, 15, 12.0) * 0.45 +
               squareValue(p + driftB + 0.13, 15, 9.0) * 0.4;
    }
    return s;
}

inline Signal leadEchoCycle() {
    return cycle(64, [](double p) { return sawValue(p, 31, 10.0); });
}

// Two-operator bell, whole-number ratio so the cycle closes.
inline Signal bellCycle() {
    return cycle(64, [](double p) { return std::sin(2 * pi * p + 1.3 * std::sin(2 * pi * 3.0 * p)); });
}

// Three saws whose phases drift back and forth over the loop: a chorused
// pad of 64 cycles of 32 frames.
inline Signal padLoop() {
    const int period = 32, cycles = 48, n = period * cycles;
    static const double depth[] = {0.0, 0.06, 0.045};  // in cycles
    static const int rateOf[] = {0, 1, 2};              // modulations per loop
    static const double offset[] = {0.0, 0.31, 0.67};
    Signal s(n);
    for (int i = 0; i < n; ++i) {
        double v = 0;
        for (int k = 0; k < 3; ++k) {
            const double drift = depth[k] * std::sin(2 * pi * rateOf[k] * i / n + 2 * pi * offset[k]);
            v += sawValue(static_cast<double>(i) / period + drift + offset[k], 15, 5.0);
        }
        s[i] = v;
    }
    return s;
}

// A pluck: the saw darkens cycle by cycle, then its last cycle loops.
inline Signal pluckSignal(int cycles) {
    const int period = 32;
    Signal s(period * cycles);
    for (int c = 0; c < cycles; ++c) {
        const double bright = 2.5 + 11.0 * std::exp(-c / 10.0);
        for (int i = 0; i < period; ++i)
            s[c * period + i] = sawValue(static_cast<double>(i) / period, 15, bright) * (0.75 + 0.25 * std::exp(-c / 6.0));
    }
    return s;
}

// ---- noises ------------------------------------------------------------------

inline Signal riserLoop() {
    Noise noise(0x81532u);
    Signal raw(1024);
    for (double& v : raw) v = noise.next();
    return bandPass(bandPass(raw, 900.0, rateC5, 1.2), 1100.0, rateC5, 0.9);
}

inline Signal crashLoop() {
    Signal s = metalNoise(1536, 0xC2A5u);
    Noise noise(0x99u);
    Signal raw(1536);
    for (double& v : raw) v = noise.next();
    const Signal wash = highPass(raw, 3500.0, rateC6);
    double largest = 1e-9;
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = s[i] * 0.6 + wash[i];
        largest = std::fmax(largest, std::fabs(s[i]));
    }
    for (double& v : s) v = std::tanh(2.2 * v / largest);  // denser: more wash for the peak
    return s;
}

// ---- the table ---------------------------------------------------------------

inline Instrument makeInstrument(const char* name, SampleData sample, std::vector<EnvelopePoint> env,
                                 int sustain, uint16_t fadeout) {
    Instrument ins;
    ins.name = name;
    ins.sample = std::move(sample);
    ins.volumeEnvelope = std::move(env);
    ins.sustainPoint = sustain;
    ins.fadeout = fadeout;
    return ins;
}

inline SampleData looped(SampleData s, uint32_t start, int8_t relative, uint8_t panning) {
    s.loopStart = start;
    s.loopLength = static_cast<uint32_t>(s.frames.size()) - start;
    s.relativeNote = relative;
    s.panning = panning;
    return s;
}

inline SampleData oneShot(SampleData s, uint8_t panning) {
    s.panning = panning;
    return s;
}

inline std::vector<Instrument> makeInstruments() {
    std::vector<Instrument> list;
    list.push_back(makeInstrument("kick", oneShot(toSample(kickSignal(), true, 0.97), 128), {}, -1, 0));
    list.push_back(makeInstrument("clap", oneShot(toSample(clapSignal(), false, 0.95), 120), {}, -1, 0));
    list.push_back(makeInstrument("hat", oneShot(toSample(hatSignal(), false, 0.9), 150), {}, -1, 0));
    list.push_back(makeInstrument("open hat", looped(toSample(metalNoise(1024, 0x0E4u), false, 0.8), 0, 0, 100),
                                  {{0, 64}, {2, 46}, {8, 22}, {18, 8}, {30, 0}}, -1, 0));
    list.push_back(makeInstrument("bass", looped(toSample(bassCycle(), true, 0.95), 0, 12, 128),
                                  {{0, 64}, {3, 56}, {10, 46}}, 2, 5000));
    list.push_back(makeInstrument("pad", looped(toSample(padLoop(), false, 0.9), 0, 0, 128),
                                  {{0, 0}, {12, 44}, {30, 60}, {60, 56}}, 3, 320));
    list.push_back(makeInstrument("lead", looped(toSample(leadLoop(), false, 0.9), 0, 0, 110),
                                  {{0, 50}, {2, 64}, {10, 52}, {40, 46}}, 3, 1100));
    {
        SampleData p = toSample(pluckSignal(32), false, 0.9);
        p = looped(p, 31 * 32, 0, 150);
        list.push_back(makeInstrument("pluck", p, {{0, 64}, {3, 44}, {10, 24}, {24, 10}, {44, 0}}, -1, 0));
    }
    list.push_back(makeInstrument("riser", looped(toSample(riserLoop(), false, 0.9), 0, 0, 128),
                                  {{0, 64}, {4, 64}}, 1, 4000));
    list.push_back(makeInstrument("crash", looped(toSample(crashLoop(), false, 0.85), 0, 0, 150),
                                  {{0, 64}, {10, 50}, {40, 32}, {100, 14}, {200, 0}}, -1, 0));
    list.push_back(makeInstrument("tom", oneShot(toSample(tomSignal(), false, 0.95), 128), {}, -1, 0));
    list.push_back(makeInstrument("sub", looped(toSample(subCycle(), true, 0.95), 0, 0, 128),
                                  {{0, 0}, {2, 64}, {20, 58}}, 2, 1200));
    {
        SampleData e = looped(toSample(leadEchoCycle(), true, 0.9), 0, 12, 170);
        e.finetune = 14;  // a little sharp of the lead: the two beat against each other
        list.push_back(makeInstrument("lead echo", e, {{0, 50}, {2, 64}, {10, 52}, {40, 46}}, 3, 1100));
    }
    list.push_back(makeInstrument("bell", looped(toSample(bellCycle(), false, 0.9), 0, 12, 128),
                                  {{0, 64}, {4, 42}, {20, 20}, {60, 7}, {110, 0}}, -1, 0));
    list.push_back(makeInstrument("snare", oneShot(toSample(snareSignal(), false, 0.95), 136), {}, -1, 0));
    list.push_back(makeInstrument("", SampleData{}, {}, -1, 0));
    list.push_back(makeInstrument("", SampleData{}, {}, -1, 0));
    return list;
}

}  // namespace song
