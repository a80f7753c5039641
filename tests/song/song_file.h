// A small reader of the song file for the tests, written apart from the
// tool's writer so a fault in one is not mirrored by the other. It reads with
// bounds checks and reports failure instead of reading past the end.
#pragma once
#include "support/gl_test.h"
#include <cstdint>
#include <string>
#include <vector>

namespace songtest {

struct Cell {
    int note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

struct PatternData {
    int rows = 0;
    std::vector<Cell> cells;  // rows x channels, row-major
};

struct SampleInfo {
    uint32_t lengthBytes = 0, loopStartBytes = 0, loopLengthBytes = 0;
    int volume = 0, type = 0, relativeNote = 0, finetune = 0, panning = 0;
    bool wide() const { return type & 0x10; }
    int loopKind() const { return type & 3; }
};

struct InstrumentInfo {
    uint32_t headerSize = 0;
    int sampleCount = 0;
    int volumePoints = 0, volumeSustain = 0, volumeType = 0, fadeout = 0;
    std::vector<std::pair<int, int>> envelope;  // (tick, value), volumePoints entries
    std::vector<SampleInfo> samples;
};

struct SongFile {
    bool ok = false;
    std::string error;
    uint32_t headerSize = 0;
    int songLength = 0, restart = 0, channels = 0, patternCount = 0, instrumentCount = 0;
    int flags = 0, tempo = 0, bpm = 0;
    std::vector<int> orders;  // all 256
    std::vector<PatternData> patterns;
    std::vector<InstrumentInfo> instruments;
    size_t endOffset = 0;  // where the last sample's data ends

    const Cell& cell(int pattern, int row, int channel) const {
        return patterns[pattern].cells[row * channels + channel];
    }
};

SongFile readSong(const std::vector<uint8_t>& bytes);
using ::readFileBytes; // tests/support

}  // namespace songtest
