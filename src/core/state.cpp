// The shared flags and clocks, the random sequence and the scratch buffers.
#include "core/state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

int32_t benchmarkMode = 0;
uint32_t programStartTime = 0;
uint32_t musicStartTime = 0;
uint32_t demoTime = 0;
bool quitRequested = false;
uint8_t frameRow = 0;
uint8_t frameOrder = 0;
namespace {
// Static storage: the buffers exist before start-up allocates anything, so a
// test that draws text needs no set-up.
char textScratchStorage[textScratchSize];
char resultScratchStorage[textScratchSize];
} // namespace
char* textScratch = textScratchStorage;
char* resultScratch = resultScratchStorage;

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
