// The show's clock: unsigned 32-bit milliseconds that wrap, as the designed
// multimedia timer does. Real time comes from the monotonic clock; record and
// shot runs switch to a virtual clock that only moves when told to.
#pragma once
#include <cstdint>

uint32_t clockMs();
// The same clock in microseconds, not wrapped: clockMs() is this / 1000
// modulo 2^32. For the sound device's timing, finer than a millisecond.
uint64_t clockUs();

// Switches to the virtual clock, starting at startMs.
void useVirtualClock(uint32_t startMs);
// Back to the real clock: for tests that run real-time sound after off-line
// ones in the same process.
void useRealClock();
bool virtualClockActive();
// Moves the virtual clock forward; a no-op on the real clock.
void advanceVirtualClock(uint32_t ms);

// The system's own milliseconds, wrapping (clock_posix.cpp: the monotonic
// clock; clock_win32.cpp: timeGetTime at 1 ms resolution; clock_web.cpp:
// performance.now).
uint32_t systemClockMs();
// The system's microseconds, not wrapped (clock_posix.cpp: the same monotonic
// clock; clock_win32.cpp: the performance counter, for the sound timing only).
uint64_t systemClockUs();
