// Threads: start one, raise its priority where the system allows, sleep,
// how many processors the process may run on, and sleeping on a word until
// another thread changes it.
#pragma once
#include <atomic>
#include <cstdint>

using ThreadBody = void (*)();

// Starts a detached thread running body with time-critical priority where the
// system allows it (real-time scheduling needs rights most users lack; then the
// thread runs at normal priority). Returns false when no thread could start.
bool startThread(ThreadBody body);
void sleepMs(uint32_t ms);

// The processors this process may run on: its affinity mask (taskset, cgroup
// cpusets), which can be fewer than the machine has. At least 1.
int32_t usableProcessors();

// Blocks while word holds seen; may also return without a change, so callers
// check again. The test and the going to sleep are one step for the system,
// so a change made together with wakeWaiters(word) after the caller read
// seen is never missed. No lock is involved: wakeWaiters lets every sleeper
// run at once (the futex on Linux, a condition variable on Windows).
void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t seen);
void wakeWaiters(std::atomic<uint32_t>& word);
