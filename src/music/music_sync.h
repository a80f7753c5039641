// The pattern table and the music sync. The show parses the song a second
// time into flat byte planes of its own, so the main thread can look at the
// heard row without touching the audio thread's module, and turns the notes
// of the heard row into 32 levels that jump to 1 and fall to 0 in syncDecay ms.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int tablePatternCount = 133;
constexpr int tableChannelCount = 33;
constexpr int tableRowCount = 64;
constexpr int tablePlaneSize = tableChannelCount * tableRowCount; // 2112

// Five planes per pattern: notes, instruments, volume bytes, effects, params.
// The byte of channel c, row r is at c * 64 + r.
struct TablePattern {
    uint8_t notes[tablePlaneSize];
    uint8_t instruments[tablePlaneSize];
    uint8_t volumes[tablePlaneSize];
    uint8_t effects[tablePlaneSize];
    uint8_t params[tablePlaneSize];
};
static_assert(sizeof(TablePattern) == 10560);

struct PatternTable {
    uint8_t tableOrders[256];
    TablePattern patterns[tablePatternCount];
    float syncLevel[32];
    uint32_t lastSyncTime;
    float syncDecay; // ms for a level to fall from 1 to 0
};

// The show's table (static storage, zeroed at start).
PatternTable& patternTable();

// Parses the XM image into table: order list and the stored patterns' cells
// as they are (a key off stays 97). Bounded by size; patterns beyond 133,
// channels beyond 33 and rows beyond 64 are left out; an image too short for
// its header leaves the table empty. Sets the levels to 0, lastSyncTime to 0
// and syncDecay to 1.
void buildPatternTable(const uint8_t* image, size_t size, PatternTable& table);

// time: the frame's demo time; row, order: the heard position. Levels fall by
// (time - lastSyncTime) / syncDecay; every channel with a note on the heard
// row goes to 1.
void updateMusicSync(PatternTable& table, uint32_t time, uint8_t row, uint8_t order);
