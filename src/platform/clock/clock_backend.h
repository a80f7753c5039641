// Private to src/platform/: what each system gives the clock front
// (clock.cpp), which keeps the virtual clock of off-line runs and the
// offset that tests set. One backend per build: clock_posix.cpp (Linux),
// clock_win32.cpp (Windows) or clock_web.cpp (the browser).
#pragma once
#include <cstdint>

struct ClockBackendOps {
    uint32_t (*ms)(); // the system's milliseconds, wrapping (systemClockMs)
    uint64_t (*us)(); // its microseconds, not wrapped (systemClockUs)
};

extern const ClockBackendOps clockOps;
