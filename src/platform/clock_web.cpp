// The system's milliseconds in the browser: performance.now, which counts
// from the page's start and never goes back.
#include "platform/clock.h"

#include <emscripten.h>

uint32_t systemClockMs() { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now())); }

uint64_t systemClockUs() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }
