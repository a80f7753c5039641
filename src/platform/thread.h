// Threads: start one, raise its priority where the system allows, sleep, and
// how many processors the process may run on.
#pragma once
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
