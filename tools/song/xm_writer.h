// Extended Module writer for the song tool: the records the composer fills
// and their little-endian byte image.
//
// Sections: records; cell packing; the byte image.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace song {

constexpr int channelCount = 12;
constexpr int rowCount = 64;
constexpr uint8_t keyOffNote = 97;

// ---- records -------------------------------------------------------------

struct Cell {
    uint8_t note = 0;        // 1 ... 96 = C-0 ... B-7, 97 = key off
    uint8_t instrument = 0;  // 1-based
    uint8_t volume = 0;      // volume-column byte (0x10 + v sets volume v)
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct Pattern {
    Cell cells[rowCount][channelCount];
};

struct EnvelopePoint {
    uint16_t tick;  // ticks from the note start
    uint16_t value; // 0 ... 64
};

struct SampleData {
    bool wide = false;            // 16-bit frames, else 8-bit
    std::vector<int16_t> frames;  // full-scale 16-bit values; 8-bit keeps the high byte
    uint32_t loopStart = 0;       // frames
    uint32_t loopLength = 0;      // frames, 0 = no loop
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
};

struct Instrument {
    std::string name;
    SampleData sample;
    std::vector<EnvelopePoint> volumeEnvelope;  // empty = off
    int sustainPoint = -1;                      // -1 = none
    uint16_t fadeout = 0;                       // as stored; players double it
};

struct Module {
    std::string name;
    std::vector<uint8_t> orders;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
    uint16_t defaultSpeed = 6;
    uint16_t defaultBpm = 125;
};

// ---- cell packing ----------------------------------------------------------

inline void packCell(const Cell& c, std::vector<uint8_t>& out) {
    uint8_t mask = 0x80;
    if (c.note) mask |= 1;
    if (c.instrument) mask |= 2;
    if (c.volume) mask |= 4;
    if (c.effect) mask |= 8;
    if (c.param) mask |= 16;
    if (mask == 0x9F) {  // every field present: the plain five bytes are shorter
        out.insert(out.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
        return;
    }
    out.push_back(mask);
    if (mask & 1) out.push_back(c.note);
    if (mask & 2) out.push_back(c.instrument);
    if (mask & 4) out.push_back(c.volume);
    if (mask & 8) out.push_back(c.effect);
    if (mask & 16) out.push_back(c.param);
}

// ---- the byte image ----------------------------------------------------------

struct ByteWriter {
    std::vector<uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void text(const std::string& s, size_t size) {
        for (size_t i = 0; i < size; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

inline std::vector<uint8_t> writeModule(const Module& m) {
    ByteWriter w;
    w.text("Extended Module: ", 17);
    w.text(m.name, 20);
    w.u8(0x1A);
    w.text("zyn make_song", 20);
    w.u16(0x0104);
    w.u32(276);  // header size: the fields below plus the 256-byte order table
    w.u16(static_cast<unsigned>(m.orders.size()));
    w.u16(0);  // restart position
    w.u16(channelCount);
    w.u16(static_cast<unsigned>(m.patterns.size()));
    w.u16(static_cast<unsigned>(m.instruments.size()));
    w.u16(1);  // linear frequency table
    w.u16(m.defaultSpeed);
    w.u16(m.defaultBpm);
    for (int i = 0; i < 256; ++i) w.u8(i < static_cast<int>(m.orders.size()) ? m.orders[i] : 0);

    for (const Pattern& p : m.patterns) {
        std::vector<uint8_t> packed;
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < channelCount; ++c) packCell(p.cells[r][c], packed);
        w.u32(9);
        w.u8(0);
        w.u16(rowCount);
        w.u16(static_cast<unsigned>(packed.size()));
        w.bytes.insert(w.bytes.end(), packed.begin(), packed.end());
    }

    for (const Instrument& ins : m.instruments) {
        const SampleData& s = ins.sample;
        w.u32(263);
        w.text(ins.name, 22);
        w.u8(0);
        w.u16(1);   // one sample
        w.u32(40);  // sample header size
        w.zeros(96);  // every note plays sample 0
        const auto& env = ins.volumeEnvelope;
        for (int i = 0; i < 12; ++i) {
            w.u16(i < static_cast<int>(env.size()) ? env[i].tick : 0);
            w.u16(i < static_cast<int>(env.size()) ? env[i].value : 0);
        }
        w.zeros(48);  // panning envelope, unused
        w.u8(static_cast<unsigned>(env.size()));
        w.u8(0);
        w.u8(ins.sustainPoint < 0 ? 0 : ins.sustainPoint);
        w.u8(0);
        w.u8(0);
        w.zeros(3);
        unsigned type = env.size() >= 2 ? 1u : 0u;
        if (type && ins.sustainPoint >= 0) type |= 2;  // file bit 1 = sustain
        w.u8(type);
        w.u8(0);
        w.zeros(4);  // no auto-vibrato
        w.u16(ins.fadeout);
        w.zeros(22);

        const unsigned width = s.wide ? 2 : 1;
        const uint32_t length = static_cast<uint32_t>(s.frames.size());
        w.u32(length * width);
        w.u32((s.loopLength ? s.loopStart : 0) * width);
        w.u32(s.loopLength * width);
        w.u8(s.volume);
        w.u8(static_cast<uint8_t>(s.finetune));
        w.u8((s.loopLength ? 1u : 0u) | (s.wide ? 16u : 0u));
        w.u8(s.panning);
        w.u8(static_cast<uint8_t>(s.relativeNote));
        w.u8(0);
        w.text(ins.name, 22);

        // Sample data right after the instrument's own headers, delta-coded.
        int previous = 0;
        for (int16_t f : s.frames) {
            if (s.wide) {
                w.u16(static_cast<uint16_t>(f - previous));
                previous = f;
            } else {
                const int v = f >> 8;
                w.u8(static_cast<uint8_t>(v - previous));
                previous = v;
            }
        }
    }
    return w.bytes;
}

}  // namespace song
