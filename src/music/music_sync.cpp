// The pattern table and the per-frame music sync.
#include "music/music_sync.h"

#include "music/playback.h"

#include <cstring>

namespace {
// Decodes the XM bytes once into fixed byte planes, then reads those planes to drive the sync
// levels. buildPatternTable has to run before updateMusicSync, because it sets syncDecay, the
// divisor of the fall. The levels and lastSyncTime live in the table itself and carry over from
// one frame to the next.
PatternTable patternTableRecord{};
} // namespace

PatternTable& patternTable() { return patternTableRecord; }
float (&syncLevels())[32] { return patternTableRecord.syncLevel; }

namespace {
struct Bytes {
    const uint8_t* image;
    size_t size;
    // Subtracts instead of adding, so a huge count cannot wrap: with size 100 and offset 80, 20
    // bytes fit and 21 do not.
    bool has(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
    uint16_t u16(uint64_t o) const { return static_cast<uint16_t>(image[o] | image[o + 1] << 8); }
    uint32_t u32(uint64_t o) const {
        return static_cast<uint32_t>(image[o]) | static_cast<uint32_t>(image[o + 1]) << 8 |
               static_cast<uint32_t>(image[o + 2]) << 16 | static_cast<uint32_t>(image[o + 3]) << 24;
    }
};
} // namespace

void buildPatternTable(const uint8_t* image, size_t size, PatternTable& table) {
    std::memset(&table, 0, sizeof table);
    table.lastSyncTime = 0;
    table.syncDecay = 1.0f;
    // A null image counts as empty, so the first length test returns with the table cleared and a
    // decay of 1.
    Bytes r{image, image ? size : 0};
    if (!r.has(0, 80))
        return;
    uint32_t headerSize = r.u32(60);
    if (headerSize < 20)
        return;
    // The header size counts from offset 60 and includes 20 bytes ahead of the order list, so 276
    // gives 256 orders.
    uint32_t orders = headerSize - 20 < 256 ? headerSize - 20 : 256;
    if (!r.has(80, orders))
        return;
    std::memcpy(table.tableOrders, image + 80, orders);
    int channels = r.u16(68);
    int stored = r.u16(70);
    if (channels < 1)
        return;
    // The header size decides where the patterns begin (276 + 60 = 336 for a
    // full order table); a pattern header has the packed size at +7.
    uint64_t at = 60 + static_cast<uint64_t>(headerSize);
    for (int p = 0; p < stored && p < tablePatternCount; ++p) {
        if (!r.has(at, 9))
            return;
        // Never below 9, so the header takes in its own size field and the position moves on.
        uint32_t headerBytes = r.u32(at) < 9 ? 9 : r.u32(at); // 9 in the show's song
        uint32_t packed = r.u16(at + 7);
        if (!r.has(at, headerBytes))
            return;
        at += headerBytes;
        if (!r.has(at, packed))
            packed = static_cast<uint32_t>(size - at);
        const uint8_t* data = image + at;
        TablePattern& t = table.patterns[p];
        uint32_t o = 0;
        // A field cut off by the end of the packed data reads as 0.
        auto next = [&]() -> uint8_t { return o < packed ? data[o++] : (o++, uint8_t{0}); };
        for (uint32_t a = 0; o < packed; ++a) {
            uint8_t fields[5] = {};
            uint8_t b = data[o++];
            // With bit 7 set, the low five bits tell which fields follow: 0x83 brings a note and
            // an instrument. Otherwise the byte is the note and four more fields follow.
            if (b & 0x80) {
                for (int f = 0; f < 5; ++f)
                    if (b & (1 << f))
                        fields[f] = next();
            } else {
                fields[0] = b;
                for (int f = 1; f < 5; ++f)
                    fields[f] = next();
            }
            uint32_t channel = a % static_cast<uint32_t>(channels), row = a / static_cast<uint32_t>(channels);
            // A cell outside the table has been read by now, which keeps the cells after it
            // aligned.
            if (channel < tableChannelCount && row < tableRowCount) {
                size_t i = channel * tableRowCount + row;
                t.notes[i] = fields[0];
                t.instruments[i] = fields[1];
                t.volumes[i] = fields[2];
                t.effects[i] = fields[3];
                t.params[i] = fields[4];
            }
        }
        at += packed;
    }
}

void updateMusicSync(PatternTable& table, uint32_t time, uint8_t row, uint8_t order) {
    // The difference is taken unsigned, so it survives a clock wrap: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    float d = static_cast<float>(static_cast<int32_t>(time - table.lastSyncTime)) / table.syncDecay;
    for (float& level : table.syncLevel) {
        level -= d;
        if (level < 0)
            level = 0;
    }
    uint8_t pattern = table.tableOrders[order];
    // Orders that name a pattern past the table, and rows past 64, hold no notes.
    if (pattern < tablePatternCount && row < tableRowCount) {
        const TablePattern& t = table.patterns[pattern];
        // Runs after the fall, so a channel stays at 1 while its note's row is heard.
        for (int c = 0; c < 32; ++c)
            if (t.notes[c * tableRowCount + row] > 0)
                table.syncLevel[c] = 1.0f;
    }
    table.lastSyncTime = time;
}

void updateMusicSync(uint32_t demoTime, uint8_t row, uint8_t order) {
    updateMusicSync(patternTableRecord, demoTime, row, order);
}
