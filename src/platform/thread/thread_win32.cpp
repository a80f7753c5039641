// Threads on Windows: CreateThread at the time-critical priority, the
// process's affinity mask, and sleeping on a word through one condition
// variable for all words. Lacks: nothing the show asks of it.
#include "platform/win32.h"

#include "platform/clock/clock.h"
#include "platform/thread/thread_backend.h"

namespace {
namespace win32 {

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

namespace {
// One lock and one condition for every word: a waiter tests its word under
// the lock and sleeps releasing it in one step, and a waker passes through
// the lock after its change, so no wake-up falls between the test and the
// sleep. (The C++ library's atomic wait loses wake-ups without a futex.)
SRWLOCK wordLock = SRWLOCK_INIT;
CONDITION_VARIABLE wordChanged = CONDITION_VARIABLE_INIT;
} // namespace

void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t seen) {
    AcquireSRWLockExclusive(&wordLock);
    if (word.load() == seen)
        SleepConditionVariableSRW(&wordChanged, &wordLock, INFINITE, 0);
    ReleaseSRWLockExclusive(&wordLock);
}

void wakeWaiters(std::atomic<uint32_t>&) {
    AcquireSRWLockExclusive(&wordLock);
    ReleaseSRWLockExclusive(&wordLock);
    WakeAllConditionVariable(&wordChanged);
}

} // namespace win32
} // namespace

const ThreadBackendOps threadOps = {
    .start = win32::startThread,
    .sleep = win32::sleepMs,
    .usableProcessors = win32::usableProcessors,
    .waitWhileEquals = win32::waitWhileEquals,
    .wakeWaiters = win32::wakeWaiters,
};
