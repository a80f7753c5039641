// The clock on Windows. Its milliseconds are the multimedia timer, at the 1 ms
// resolution that timeBeginPeriod asks for (it also makes Sleep (5) of the
// audio thread last 5 ms rather than a 15.6 ms scheduler tick); its
// microseconds are the performance counter. Lacks: nothing the show asks of
// it.
#include "platform/win32.h"

#include "platform/clock/clock.h"
#include "platform/clock/clock_backend.h"

#include <mmsystem.h>

namespace {
namespace win32 {

namespace {
struct TimerPeriod {
    TimerPeriod() { timeBeginPeriod(1); }
};
} // namespace

uint32_t systemClockMs() {
    static TimerPeriod period;
    return timeGetTime();
}

uint64_t systemClockUs() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Whole seconds and the remainder apart, so the product cannot overflow.
    const uint64_t ticks = static_cast<uint64_t>(now.QuadPart);
    const uint64_t f = static_cast<uint64_t>(frequency);
    return ticks / f * 1000000u + ticks % f * 1000000u / f;
}

} // namespace win32
} // namespace

const ClockBackendOps clockOps = {
    .ms = win32::systemClockMs,
    .us = win32::systemClockUs,
};
