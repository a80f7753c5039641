// Threads on Windows: CreateThread at the time-critical priority, the
// process's affinity mask, and the C++ library's wait on a word.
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

int32_t usableProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
        int32_t count = 0;
        for (; process; process &= process - 1)
            ++count;
        return count;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors ? static_cast<int32_t>(info.dwNumberOfProcessors) : 1;
}

// The C++ library's own wait on the word: no futex here, and WaitOnAddress
// would need a DLL beyond the system's basic ones.
void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t seen) { word.wait(seen); }

void wakeWaiters(std::atomic<uint32_t>& word) { word.notify_all(); }
