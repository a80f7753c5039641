// Threads on Windows: CreateThread at the time-critical priority.
#include "platform/win32.h"

#include "platform/clock.h"
#include "platform/thread.h"

namespace {
DWORD WINAPI runBody(LPVOID body) {
    reinterpret_cast<ThreadBody>(body)();
    return 0;
}
} // namespace

bool startThread(ThreadBody body) {
    HANDLE thread = CreateThread(nullptr, 0, runBody, reinterpret_cast<LPVOID>(body), 0, nullptr);
    if (!thread)
        return false;
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    CloseHandle(thread); // detached: it runs until the process ends or its body returns
    return true;
}

void sleepMs(uint32_t ms) {
    (void)systemClockMs(); // the 1 ms timer period is set before the first sleep
    Sleep(ms);
}
