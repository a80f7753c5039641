// The show's clock: unsigned 32-bit milliseconds that wrap, as the designed
// multimedia timer does. Real time comes from the monotonic clock; record and
// shot runs switch to a virtual clock that only moves when told to.
#pragma once
#include <cstdint>

uint32_t clockMs();

// Switches to the virtual clock, starting at startMs.
void useVirtualClock(uint32_t startMs);
bool virtualClockActive();
// Moves the virtual clock forward; a no-op on the real clock.
void advanceVirtualClock(uint32_t ms);
// Test hook: an offset added to the real clock, to exercise the wrap.
void setClockOffsetForTests(uint32_t offset);

// The system's own milliseconds, wrapping (clock_posix.cpp: the monotonic
// clock; clock_win32.cpp: timeGetTime at 1 ms resolution).
uint32_t systemClockMs();
