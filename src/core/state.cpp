// The show's clock, the random sequence and the scratch buffers.
#include "core/state.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
ShowClock clockState;
ScratchBuffers scratchStorage;

struct RandomState {
    uint32_t state = 0;
    uint64_t draws = 0;
};
RandomState randomGen;
} // namespace

ShowClock& showClock() { return clockState; }
ScratchBuffers& scratchBuffers() { return scratchStorage; }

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
    std::memset(&scratchStorage, 0, sizeof scratchStorage);
}

// nearbyint rounds in the current rounding mode, which the show never changes
// from the default round-to-nearest-even.
int32_t nearestInt(float x) { return static_cast<int32_t>(std::nearbyint(x)); }
int32_t nearestInt(double x) { return static_cast<int32_t>(std::nearbyint(x)); }
