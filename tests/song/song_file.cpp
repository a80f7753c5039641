/*
 * Decodes an XM module held in memory into plain structures for the song tests. One cursor walks
 * through the header, the order table, the packed patterns and then the instruments with their
 * samples, jumping by the sizes stored in the data. A failure ends the reading and returns what
 * was decoded so far with ok false and a reason, so callers must check ok before they use the
 * rest.
 */
#include "song_file.h"

#include <fstream>
#include <iterator>

namespace songtest {
namespace {

// A little-endian cursor with a sticky failure flag. After one read past the end, later reads give
// 0 and leave pos alone, so readSong can check failed once per block. Setting pos directly does
// not clear the flag.
struct Reader {
    const std::vector<uint8_t>& b;
    size_t pos = 0;
    bool failed = false;
    bool has(size_t n) {
        if (pos + n > b.size()) failed = true;
        return !failed;
    }
    int u8() { return has(1) ? b[pos++] : 0; }
    int u16() {
        if (!has(2)) return 0;
        const int v = b[pos] | (b[pos + 1] << 8);
        pos += 2;
        return v;
    }
    uint32_t u32() {
        // The low half is read in its own statement because C++ does not fix the order in which
        // the two sides of | are evaluated.
        const uint32_t lo = static_cast<uint32_t>(u16());
        return lo | (static_cast<uint32_t>(u16()) << 16);
    }
};

}  // namespace

SongFile readSong(const std::vector<uint8_t>& bytes) {
    SongFile s;
    Reader r{bytes};
    auto fail = [&](const std::string& why) {
        s.ok = false;
        s.error = why;
        return s;
    };
    // 60 bytes before the size field, 20 bytes of fields and 256 orders make 336, so the header
    // reads below cannot run out.
    if (bytes.size() < 336) return fail("shorter than the header");
    if (std::string(bytes.begin(), bytes.begin() + 17) != "Extended Module: ") return fail("no XM id text");
    r.pos = 60;
    s.headerSize = r.u32();
    s.songLength = r.u16();
    s.restart = r.u16();
    s.channels = r.u16();
    s.patternCount = r.u16();
    s.instrumentCount = r.u16();
    s.flags = r.u16();
    s.tempo = r.u16();
    s.bpm = r.u16();
    for (int i = 0; i < 256; ++i) s.orders.push_back(r.u8());
    if (s.channels < 1 || s.channels > 32) return fail("channel count out of range");

    // The stored size counts from offset 60 and includes its own field: 60 + 276 = 336.
    r.pos = 60 + s.headerSize;
    for (int p = 0; p < s.patternCount; ++p) {
        const size_t start = r.pos;
        const uint32_t headerLength = r.u32();
        r.u8();  // packing type
        PatternData pat;
        pat.rows = r.u16();
        const int packedSize = r.u16();
        r.pos = start + headerLength;
        const size_t dataEnd = r.pos + packedSize;
        if (dataEnd > bytes.size()) return fail("pattern data past the end");
        // A packed size of 0 leaves cells empty although rows is set, so cell() must not be called
        // on such a pattern.
        for (int i = 0; i < pat.rows * s.channels && packedSize; ++i) {
            Cell c;
            const int b = r.u8();
            // With the top bit set, the low five bits tell which fields follow, and the others
            // stay 0. 0x83 is followed by a note and an instrument only.
            if (b & 0x80) {
                if (b & 1) c.note = r.u8();
                if (b & 2) c.instrument = r.u8();
                if (b & 4) c.volume = r.u8();
                if (b & 8) c.effect = r.u8();
                if (b & 16) c.param = r.u8();
            } else {
                c.note = b;
                c.instrument = r.u8();
                c.volume = r.u8();
                c.effect = r.u8();
                c.param = r.u8();
            }
            pat.cells.push_back(c);
        }
        // The cells must use up exactly the packed size; a byte too many or too few is an error.
        if (r.failed || r.pos != dataEnd) return fail("pattern " + std::to_string(p) + " packed size mismatch");
        s.patterns.push_back(pat);
    }

    for (int i = 0; i < s.instrumentCount; ++i) {
        const size_t start = r.pos;
        InstrumentInfo ins;
        ins.headerSize = r.u32();
        r.pos = start + 27;
        ins.sampleCount = r.u16();
        if (ins.sampleCount > 0) {
            r.pos = start + 129;
            std::vector<std::pair<int, int>> points;
            for (int k = 0; k < 12; ++k) {
                const int tick = r.u16();
                points.push_back({tick, r.u16()});
            }
            r.pos = start + 225;
            ins.volumePoints = r.u8();
            r.u8();
            ins.volumeSustain = r.u8();
            r.pos = start + 233;
            ins.volumeType = r.u8();
            r.pos = start + 239;
            ins.fadeout = r.u16();
            if (ins.volumePoints > 12) return fail("too many envelope points");
            // points holds 12 entries, so the count has to be checked before this copy.
            ins.envelope.assign(points.begin(), points.begin() + ins.volumePoints);
        }
        r.pos = start + ins.headerSize;
        // The headers of all samples come first and their data follows in the same order, hence
        // two loops.
        for (int k = 0; k < ins.sampleCount; ++k) {
            const size_t h = r.pos;
            SampleInfo smp;
            smp.lengthBytes = r.u32();
            smp.loopStartBytes = r.u32();
            smp.loopLengthBytes = r.u32();
            smp.volume = r.u8();
            smp.finetune = static_cast<int8_t>(r.u8());
            smp.type = r.u8();
            smp.panning = r.u8();
            smp.relativeNote = static_cast<int8_t>(r.u8());
            r.pos = h + 40;
            ins.samples.push_back(smp);
        }
        for (const SampleInfo& smp : ins.samples) {
            if (!r.has(smp.lengthBytes)) return fail("sample data past the end");
            r.pos += smp.lengthBytes;
        }
        if (r.failed) return fail("instrument " + std::to_string(i + 1) + " past the end");
        s.instruments.push_back(ins);
    }
    s.endOffset = r.pos;
    s.ok = true;
    return s;
}

}  // namespace songtest
