// Command line, random sequence, scratch buffers and the shared flags.
#include "frame/frame.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

int32_t benchmarkMode = 0;
uint32_t programStartTime = 0;
uint32_t musicStartTime = 0;
uint32_t demoTime = 0;
bool quitRequested = false;
namespace {
// Static storage: the buffers exist before start-up allocates anything, so a
// test that draws text needs no set-up.
char textScratchStorage[textScratchSize];
char resultScratchStorage[textScratchSize];
} // namespace
char* textScratch = textScratchStorage;
char* resultScratch = resultScratchStorage;

void splitCommandLine(char* line, ArgumentTable& table) {
    table.count = 1;
    table.pieces[0] = line;
    for (char* p = line; *p; ++p) {
        if (*p != ' ')
            continue;
        *p = '\0';
        // The walk goes on to the end so that every space is cut, but a piece
        // that has no slot left is dropped.
        if (table.count < argumentTableSize)
            table.pieces[table.count++] = p + 1;
    }
}

int32_t benchmarkFlagOf(const ArgumentTable& table) {
    return table.count > 1 && std::strcmp(table.pieces[1], "-bmark") == 0 ? 1 : 0;
}

namespace {
struct RandomState {
    uint32_t state = 0;
    uint64_t draws = 0;
};
RandomState randomGen;
} // namespace

void seedRandom(uint32_t seed) {
    randomGen.state = seed;
    randomGen.draws = 0;
}

int32_t randomNext() {
    randomGen.state = randomGen.state * 214013u + 2531011u;
    ++randomGen.draws;
    return static_cast<int32_t>((randomGen.state >> 16) & 0x7FFF);
}

int32_t randomBelow(int32_t n) { return randomNext() % n; }
uint64_t randomDraws() { return randomGen.draws; }
uint32_t randomState() { return randomGen.state; }

void allocateScratchBuffers() {
    std::memset(textScratch, 0, textScratchSize);
    std::memset(resultScratch, 0, textScratchSize);
}

// nearbyint rounds in the current rounding mode, which the show never changes
// from the default round-to-nearest-even.
int32_t nearestInt(float x) { return static_cast<int32_t>(std::nearbyint(x)); }
int32_t nearestInt(double x) { return static_cast<int32_t>(std::nearbyint(x)); }
