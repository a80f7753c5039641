// The XM loader. Sections: byte reader, song header, patterns, sample data,
// instruments and sample headers, and loadModule, which runs those steps in
// the file's order. Each step checks every size it reads before it uses it
// and gives the reason of a failure (null when it went well).
//
// Every read goes through Reader, which knows the image size: a field past the
// end fails the load with a reason instead of reading outside the image.
#include "music/module.h"

#include <algorithm>
#include <cstring>

const Sample emptySample{};
const Instrument emptyInstrument{};

namespace {

// ---- byte reader ---------------------------------------------------------------

struct Reader {
    const uint8_t* image;
    size_t size;
    bool has(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
    uint8_t u8(uint64_t o) const { return image[o]; }
    uint16_t u16(uint64_t o) const { return static_cast<uint16_t>(image[o] | image[o + 1] << 8); }
    uint32_t u32(uint64_t o) const {
        return static_cast<uint32_t>(image[o]) | static_cast<uint32_t>(image[o + 1]) << 8 |
               static_cast<uint32_t>(image[o + 2]) << 16 | static_cast<uint32_t>(image[o + 3]) << 24;
    }
};

// The reasons a load fails, one line each.
const char* const reasonHeaderTruncated = "the song header is truncated";
const char* const reasonHeaderSize = "the song header size is below 20 bytes";
const char* const reasonSongLength = "the song length is above 256 or above the stored orders";
const char* const reasonChannels = "the channel count is not 1 ... 32";
const char* const reasonPatternTruncated = "a pattern is truncated";
const char* const reasonPatternHeader = "a pattern header is shorter than 9 bytes";
const char* const reasonPatternRows = "a pattern has no rows or more than 256";
const char* const reasonPatternData = "a pattern's cells need more bytes than its packed size";
const char* const reasonInstrumentTruncated = "an instrument header is truncated";
const char* const reasonInstrumentSize = "an instrument header size is below 29 bytes";
const char* const reasonTooManySamples = "an instrument has more than 16 samples";
const char* const reasonSampleHeaders = "sample headers are truncated";
const char* const reasonSampleData = "sample data are truncated";

std::unique_ptr<Module> fail(const char** reason, const char* why) {
    if (reason)
        *reason = why;
    return nullptr;
}

// ---- song header ------------------------------------------------------------------

// The fixed header and the order table; at is left where the patterns begin.
const char* readSongHeader(const Reader& r, Module& m, uint16_t& storedPatterns, uint64_t& at) {
    m.initialGlobalVolume = 64;
    uint32_t headerSize = r.u32(60);
    if (headerSize < 20)
        return reasonHeaderSize;
    m.songLength = r.u16(64);
    m.restartPosition = r.u16(66);
    m.channelCount = r.u16(68);
    storedPatterns = r.u16(70);
    m.instrumentCount = r.u16(72);
    m.moduleFlags = r.u16(74);
    m.defaultSpeed = r.u16(76);
    m.defaultBpm = r.u16(78);
    // The header size counts the order table: 20 + stored orders (276 for all 256).
    uint32_t storedOrders = std::min<uint32_t>(256, headerSize - 20);
    if (!r.has(80, storedOrders))
        return reasonHeaderTruncated;
    std::memcpy(m.orderList, r.image + 80, storedOrders);
    if (m.songLength > storedOrders)
        return reasonSongLength;
    if (m.channelCount < 1 || m.channelCount > maxModuleChannels)
        return reasonChannels;
    // A restart beyond the song would leave the order list; start over instead.
    if (m.restartPosition >= m.songLength)
        m.restartPosition = 0;

    m.referencedPatternCount = 0;
    for (int i = 0; i < m.songLength; ++i)
        m.referencedPatternCount = std::max<int32_t>(m.referencedPatternCount, m.orderList[i] + 1);
    m.patternSlotCount = std::max<int32_t>(storedPatterns, m.referencedPatternCount);
    m.patterns.resize(static_cast<size_t>(m.patternSlotCount));
    at = 60 + static_cast<uint64_t>(headerSize);
    return nullptr;
}

// ---- patterns -------------------------------------------------------------------

// Decodes rows x channels cells from data[0 ... packed). False when the cells
// need more bytes than the packed size holds.
bool decodeCells(const uint8_t* data, uint32_t packed, Pattern& pattern) {
    uint32_t at = 0;
    for (PatternCell& cell : pattern.cells) {
        uint8_t fields[5] = {};
        if (at >= packed)
            return false;
        uint8_t b = data[at++];
        if (b & 0x80) {
            for (int f = 0; f < 5; ++f)
                if (b & (1 << f)) {
                    if (at >= packed)
                        return false;
                    fields[f] = data[at++];
                }
        } else {
            // The byte itself is the note; the next four are always there.
            if (packed - at < 4)
                return false;
            fields[0] = b;
            for (int f = 1; f < 5; ++f)
                fields[f] = data[at++];
        }
        cell = {fields[0], fields[1], fields[2], fields[3], fields[4]};
        if (cell.note == 97)
            cell.note = 255; // key off
        if (cell.instrument > 128)
            cell.instrument = 0;
    }
    return true;
}

// The stored patterns from at on, then the empty ones the orders name beyond
// them; at is left after the last stored one.
const char* readPatterns(const Reader& r, Module& m, uint16_t storedPatterns, uint64_t& at) {
    for (int p = 0; p < storedPatterns; ++p) {
        if (!r.has(at, 9))
            return reasonPatternTruncated;
        Pattern& pattern = m.patterns[static_cast<size_t>(p)];
        // The header is 9 bytes in every common file, but its length field is
        // honoured: writers that pad it put the cells after the padding.
        uint32_t patternHeaderSize = r.u32(at);
        pattern.rows = r.u16(at + 5);
        uint16_t packed = r.u16(at + 7);
        if (patternHeaderSize < 9)
            return reasonPatternHeader;
        if (pattern.rows < 1 || pattern.rows > 256)
            return reasonPatternRows;
        pattern.cells.assign(static_cast<size_t>(pattern.rows) * m.channelCount, PatternCell{});
        if (!r.has(at, patternHeaderSize))
            return reasonPatternTruncated;
        at += patternHeaderSize;
        if (!r.has(at, packed))
            return reasonPatternTruncated;
        if (packed != 0 && !decodeCells(r.image + at, packed, pattern))
            return reasonPatternData;
        at += packed;
    }
    // Orders that name patterns beyond the stored ones play 64 empty rows.
    for (int p = storedPatterns; p < m.referencedPatternCount; ++p) {
        m.patterns[static_cast<size_t>(p)].rows = 64;
        m.patterns[static_cast<size_t>(p)].cells.assign(64u * m.channelCount, PatternCell{});
    }
    return nullptr;
}

// ---- sample data ------------------------------------------------------------------

void decodeSampleData(const uint8_t* src, Sample& s) {
    int16_t* out = s.data.data();
    if (s.bits == 8) {
        for (uint32_t i = 0; i < s.length; ++i)
            out[i] = static_cast<int16_t>(static_cast<int8_t>(src[i]) * 256);
    } else {
        for (uint32_t i = 0; i < s.length; ++i)
            out[i] = static_cast<int16_t>(static_cast<uint16_t>(src[2 * i] | src[2 * i + 1] << 8));
    }
    // Deltas to values: a running sum that wraps at 16 bits.
    uint16_t sum = 0;
    for (uint32_t i = 0; i < s.length; ++i) {
        sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(out[i]));
        out[i] = static_cast<int16_t>(sum);
    }
    // One frame past the loop end, so the interpolation at the last loop frame
    // reads what playback goes on with.
    uint32_t loopEnd = s.loopStart + s.loopLength;
    if (s.loopType == 2)
        out[loopEnd] = out[s.loopStart];
    else if (s.loopType == 4)
        out[loopEnd] = out[loopEnd - 1];
}

// The data of an instrument's samples, in the order of their headers, from
// at on; at is left after the last.
const char* readSampleData(const Reader& r, Sample* const* samples, const uint32_t* storedBytes, int count,
                           uint64_t& at) {
    for (int k = 0; k < count; ++k) {
        Sample& s = *samples[k];
        if (!r.has(at, storedBytes[k]))
            return reasonSampleData;
        if (s.length != 0) {
            s.data.assign(static_cast<size_t>(s.length) + 8, 0);
            decodeSampleData(r.image + at, s);
        }
        s.bits = 16;
        at += storedBytes[k]; // an odd byte of 16-bit data is skipped, not reread
    }
    return nullptr;
}


// ---- instruments and sample headers ---------------------------------------------------

// The instrument fields past its sample count, from its header at base of
// headerSize bytes; fields the header does not reach read as 0 (short headers
// of some writers).
void readInstrumentFields(const Reader& r, uint64_t base, uint32_t headerSize, Instrument& inst) {
    auto byteAt = [&](uint32_t o) -> uint8_t { return o < headerSize ? r.u8(base + o) : 0; };
    auto wordAt = [&](uint32_t o) -> uint16_t { return static_cast<uint16_t>(byteAt(o) | byteAt(o + 1) << 8); };
    for (int k = 0; k < keymapSize; ++k)
        inst.keymap[k] = byteAt(33 + static_cast<uint32_t>(k));
    for (int k = 0; k < maxEnvelopePoints; ++k) {
        // Values are 0 ... 64; larger stored values are held at 64.
        inst.volumeEnvelope[k] = {wordAt(129 + 4 * k), std::min<uint16_t>(64, wordAt(131 + 4 * k))};
        inst.panningEnvelope[k] = {wordAt(177 + 4 * k), std::min<uint16_t>(64, wordAt(179 + 4 * k))};
    }
    inst.volumePointCount = std::min<uint8_t>(maxEnvelopePoints, byteAt(225));
    inst.panningPointCount = std::min<uint8_t>(maxEnvelopePoints, byteAt(226));
    inst.volumeSustain = byteAt(227);
    inst.volumeLoopStart = byteAt(228);
    inst.volumeLoopEnd = byteAt(229);
    inst.panningSustain = byteAt(230);
    inst.panningLoopStart = byteAt(231);
    inst.panningLoopEnd = byteAt(232);
    inst.volumeType = byteAt(233);
    inst.panningType = byteAt(234);
    inst.vibratoType = byteAt(235);
    inst.vibratoSweep = byteAt(236);
    inst.vibratoDepth = byteAt(237);
    inst.vibratoRate = byteAt(238);
    inst.fadeout = static_cast<uint16_t>(wordAt(239) * 2);
    if (inst.volumePointCount < 2)
        inst.volumeType = 0;
    if (inst.panningPointCount < 2)
        inst.panningType = 0;
    // A loop that starts past the point table would jump outside it.
    if (inst.volumeLoopStart >= maxEnvelopePoints)
        inst.volumeType &= static_cast<uint8_t>(~4);
    if (inst.panningLoopStart >= maxEnvelopePoints)
        inst.panningType &= static_cast<uint8_t>(~4);
}

// One 40-byte sample header at at: the sample with its lengths in frames and
// its loop inside it, and the stored byte length of its data.
void readSampleHeader(const Reader& r, uint64_t at, Sample& s, uint32_t& storedBytes) {
    uint32_t length = r.u32(at), loopStart = r.u32(at + 4), loopLength = r.u32(at + 8);
    s.volume = std::min<uint8_t>(64, r.u8(at + 12));
    s.finetune = static_cast<int8_t>(r.u8(at + 13));
    uint8_t type = r.u8(at + 14);
    s.panning = r.u8(at + 15);
    s.relativeNote = static_cast<int8_t>(r.u8(at + 16));
    s.bits = 8;
    s.loopType = 1;
    if (type & 1)
        s.loopType = 2;
    if (type & 2)
        s.loopType = 4; // bit 1 wins over bit 0
    if (type & 16)
        s.bits = 16;
    storedBytes = length;
    if (s.loopType == 1) {
        loopStart = 0;
        loopLength = length;
    }
    if (s.bits == 16) {
        length /= 2;
        loopStart /= 2;
        loopLength /= 2;
    }
    if (loopLength == 0) {
        loopStart = 0;
        loopLength = length;
        s.loopType = 1;
    }
    // Loops must lie inside the sample: one that starts past the end is
    // no loop, one that runs past the end ends with the sample.
    if (s.loopType != 1) {
        if (loopStart >= length) {
            loopStart = 0;
            loopLength = length;
            s.loopType = 1;
        } else if (static_cast<uint64_t>(loopStart) + loopLength > length) {
            loopLength = length - loopStart;
        }
    }
    s.length = length;
    s.loopStart = loopStart;
    s.loopLength = loopLength;
}

// One instrument at at: its header, its sample headers, then their data; at
// is left after the data. Songs saved short stop at an instrument's start,
// with less than its 29 fixed bytes left, or in the header of one without
// samples: shortEnd is set, and that instrument and the rest stay empty.
const char* readInstrument(const Reader& r, Module& m, Instrument& inst, uint64_t& at, bool& shortEnd) {
    for (const Sample*& slot : inst.samples)
        slot = &emptySample;
    if (shortEnd || !r.has(at, 29)) {
        shortEnd = true;
        return nullptr;
    }
    uint32_t instHeaderSize = r.u32(at);
    uint16_t sampleCount = r.u16(at + 27);
    if (instHeaderSize < 29)
        return reasonInstrumentSize;
    if (sampleCount > maxInstrumentSamples)
        return reasonTooManySamples;
    if (!r.has(at, instHeaderSize)) {
        if (sampleCount != 0)
            return reasonInstrumentTruncated;
        shortEnd = true;
        return nullptr;
    }
    uint64_t base = at;
    at += instHeaderSize;
    inst.sampleCount = sampleCount;
    if (sampleCount == 0)
        return nullptr;
    readInstrumentFields(r, base, instHeaderSize, inst);

    if (!r.has(at, 40ull * sampleCount))
        return reasonSampleHeaders;
    Sample* samples[maxInstrumentSamples] = {};
    uint32_t storedBytes[maxInstrumentSamples] = {};
    for (int k = 0; k < sampleCount; ++k, at += 40) {
        auto owned = std::make_unique<Sample>();
        readSampleHeader(r, at, *owned, storedBytes[k]);
        samples[k] = owned.get();
        inst.samples[k] = owned.get();
        m.sampleStore.push_back(std::move(owned));
    }
    return readSampleData(r, samples, storedBytes, sampleCount, at);
}

} // namespace

std::unique_ptr<Module> loadModule(const uint8_t* image, size_t size, const char** reason) {
    if (reason)
        *reason = nullptr;
    Reader r{image, image ? size : 0};
    if (!r.has(0, 80))
        return fail(reason, reasonHeaderTruncated);
    auto m = std::make_unique<Module>();
    uint16_t storedPatterns = 0;
    uint64_t at = 0;
    if (const char* why = readSongHeader(r, *m, storedPatterns, at))
        return fail(reason, why);
    if (const char* why = readPatterns(r, *m, storedPatterns, at))
        return fail(reason, why);
    m->instruments.resize(m->instrumentCount);
    bool shortEnd = false;
    for (Instrument& inst : m->instruments)
        if (const char* why = readInstrument(r, *m, inst, at, shortEnd))
            return fail(reason, why);
    return m;
}
