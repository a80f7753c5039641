// Private to src/platform/: what each system gives the run-end front
// (run_end.cpp, which keeps the reason, the requests and the signal
// atomics). One backend per build: run_end_posix.cpp (SIGINT, SIGTERM; Linux
// and the browser) or run_end_win32.cpp (the console's events and a parent's
// stop event).
#pragma once
#include "platform/run_end/run_end.h"

struct RunEndBackendOps {
    // Makes the system's requests to stop call signalQuit; once is enough.
    void (*installQuitSignals)();
};

extern const RunEndBackendOps runEndOps;
