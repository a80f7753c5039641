// The clock in the browser: performance.now (emscripten_get_now), which
// counts from the page's start and never goes back, in milliseconds
// (wrapping) and microseconds. Lacks: nothing the show asks of it.
#include "platform/clock/clock.h"
#include "platform/clock/clock_backend.h"

#include <emscripten.h>

namespace {
namespace web {

uint32_t systemClockMs() { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now())); }
uint64_t systemClockUs() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

} // namespace web
} // namespace

const ClockBackendOps clockOps = {
    .ms = web::systemClockMs,
    .us = web::systemClockUs,
};
