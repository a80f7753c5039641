// Threads: start one, raise its priority where the system allows, sleep.
#pragma once
#include <cstdint>

using ThreadBody = void (*)();

// Starts a detached thread running body with time-critical priority where the
// system allows it (real-time scheduling needs rights most users lack; then the
// thread runs at normal priority). Returns false when no thread could start.
bool startThread(ThreadBody body);
void sleepMs(uint32_t ms);
