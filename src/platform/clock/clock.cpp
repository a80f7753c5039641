// The show's clock: the system's milliseconds (the backend's table), or
// the virtual clock of an off-line run.
#include "platform/clock/clock.h"
#include "platform/clock/clock_backend.h"

#include <atomic>

namespace {
// Answers time queries from one shared state: while the virtual flag is on, from a stored
// millisecond count that moves only by explicit calls, otherwise from the backend's table plus an
// offset.
struct ClockState {
    std::atomic<bool> virtualOn{false};
    std::atomic<uint32_t> virtualMs{0};
    uint32_t offset = 0;
};
ClockState clockState;
} // namespace

uint32_t clockMs() {
    if (clockState.virtualOn.load(std::memory_order_acquire))
        return clockState.virtualMs.load(std::memory_order_acquire);
    return systemClockMs() + clockState.offset; // wraps like the designed timer
}

uint64_t clockUs() {
    // The count is widened to 64 bits before the multiplication: 5,000,000 ms gives 5,000,000,000
    // us, which 32 bits cannot hold.
    if (clockState.virtualOn.load(std::memory_order_acquire))
        return uint64_t{clockState.virtualMs.load(std::memory_order_acquire)} * 1000u;
    return systemClockUs() + uint64_t{clockState.offset} * 1000u;
}

void useVirtualClock(uint32_t startMs) {
    // The start value is stored before the flag, so a thread that sees this switch cannot read a
    // count left from an earlier run.
    clockState.virtualMs.store(startMs, std::memory_order_release);
    clockState.virtualOn.store(true, std::memory_order_release);
}

void useRealClock() { clockState.virtualOn.store(false, std::memory_order_release); }

bool virtualClockActive() { return clockState.virtualOn.load(std::memory_order_acquire); }

void advanceVirtualClock(uint32_t ms) {
    // The addition wraps at 2^32: 4294967290 advanced by 16 becomes 10.
    if (virtualClockActive())
        clockState.virtualMs.fetch_add(ms, std::memory_order_acq_rel);
}

uint32_t systemClockMs() { return clockOps.ms(); }
uint64_t systemClockUs() { return clockOps.us(); }

void setClockOffsetForTests(uint32_t offset) { clockState.offset = offset; }
