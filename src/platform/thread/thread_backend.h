// Private to src/platform/: what each system gives the thread front
// (thread.cpp, which hands every call to the table). One backend per build:
// thread_posix.cpp (Linux), thread_win32.cpp (Windows) or thread_web.cpp (the
// browser). waitWhileEquals and wakeWaiters are
// called on every frame by the parallel ranges; one indirect call each is
// small beside the system call behind it.
#pragma once
#include "platform/thread/thread.h"

struct ThreadBackendOps {
    bool (*start)(ThreadBody body);       // a detached thread, time-critical where allowed
    void (*sleep)(uint32_t ms);
    int32_t (*usableProcessors)();        // the process's affinity, at least 1
    // Sleep while word holds seen (may return early); wake every sleeper.
    void (*waitWhileEquals)(std::atomic<uint32_t>& word, uint32_t seen);
    void (*wakeWaiters)(std::atomic<uint32_t>& word);
};

extern const ThreadBackendOps threadOps;
