// Sample synthesis for the song tool: a fixed noise source, a few filters,
// band-limited cycles and the conversion to stored frames. Everything is
// deterministic: the same build gives the same bytes.
//
// Sections: noise; filters; waves; conversion.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "xm_writer.h"

namespace song {

using Signal = std::vector<double>;
constexpr double pi = 3.14159265358979323846;

// Playback rates: a sample played at C-4 runs at 8363 frames per second, one
// octave up doubles it. Drums are designed at the rate of the note they use.
constexpr double rateC4 = 8363.0;
constexpr double rateC5 = 16726.0;
constexpr double rateC6 = 33452.0;

// ---- noise -----------------------------------------------------------------

struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double next() {  // uniform in [-1, 1), xorshift32
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// ---- filters -----------------------------------------------------------------

// Two-pole state-variable filter in trapezoidal form (stable up to the
// Nyquist rate); cutoff in Hz at the given rate.
struct Svf {
    double ic1 = 0, ic2 = 0;
    double a1 = 0, a2 = 0, a3 = 0, k = 0;
    void set(double cutoff, double rate, double resonance) {
        const double g = std::tan(pi * std::fmin(cutoff, rate * 0.45) / rate);
        k = 1.0 / resonance;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns low, band and high outputs through references.
    void step(double in, double& lo, double& bp, double& hi) {
        const double v3 = in - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lo = v2;
        bp = v1;
        hi = in - k * v1 - v2;
    }
};

inline Signal highPass(const Signal& in, double cutoff, double rate) {
    Signal out(in.size());
    Svf s;
    s.set(cutoff, rate, 0.7);
    for (size_t i = 0; i < in.size(); ++i) {
        double lo, bp, hi;
        s.step(in[i], lo, bp, hi);
        out[i] = hi;
    }
    return out;
}

inline Signal bandPass(const Signal& in, double cutoff, double rate, double resonance) {
    Signal out(in.size());
    Svf s;
    s.set(cutoff, rate, resonance);
    for (size_t i = 0; i < in.size(); ++i) {
        double lo, bp, hi;
        s.step(in[i], lo, bp, hi);
        out[i] = bp;
    }
    return out;
}

// ---- waves -------------------------------------------------------------------

// One band-limited saw value at phase p (cycles) with the given harmonics;
// the harmonic weights fall off above `bright` so cycles can be darkened.
inline double sawValue(double p, int harmonics, double bright) {
    double v = 0;
    for (int h = 1; h <= harmonics; ++h) {
        const double roll = 1.0 / (1.0 + std::pow(h / bright, 2.0));
        v += std::sin(2.0 * pi * h * p) / h * roll;
    }
    return v;
}

inline double squareValue(double p, int harmonics, double bright) {
    double v = 0;
    for (int h = 1; h <= harmonics; h += 2) {
        const double roll = 1.0 / (1.0 + std::pow(h / bright, 2.0));
        v += std::sin(2.0 * pi * h * p) / h * roll;
    }
    return v;
}

// ---- conversion --------------------------------------------------------------

// Scales the signal so its largest magnitude is `peak` (0 ... 1) of full scale
// and stores it as 16-bit frames, or as 8-bit values kept in the high byte.
inline SampleData toSample(const Signal& s, bool wide, double peak) {
    double largest = 1e-9;
    for (double v : s) largest = std::fmax(largest, std::fabs(v));
    SampleData out;
    out.wide = wide;
    out.frames.reserve(s.size());
    for (double v : s) {
        const double x = v / largest * peak;
        if (wide) {
            out.frames.push_back(static_cast<int16_t>(std::lround(std::fmax(-1.0, std::fmin(x, 1.0)) * 32767.0)));
        } else {
            const long b = std::lround(std::fmax(-1.0, std::fmin(x, 1.0)) * 127.0);
            out.frames.push_back(static_cast<int16_t>(b * 256));
        }
    }
    return out;
}

}  // namespace song
