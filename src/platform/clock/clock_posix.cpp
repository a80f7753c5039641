// The clock on Linux and other POSIX systems: CLOCK_MONOTONIC, in
// milliseconds (wrapping) and microseconds. Supports: a clock that a changed
// system time does not move. Lacks: nothing the show asks of it.
#include "platform/clock/clock.h"
#include "platform/clock/clock_backend.h"

#include <ctime>

namespace {
namespace posix {

uint32_t systemClockMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint64_t systemClockUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

} // namespace posix
} // namespace

const ClockBackendOps clockOps = {
    .ms = posix::systemClockMs,
    .us = posix::systemClockUs,
};
