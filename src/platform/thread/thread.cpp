// The thread front: every call goes to the build's backend.
#include "platform/thread/thread.h"
#include "platform/thread/thread_backend.h"

bool startThread(ThreadBody body) { return threadOps.start(body); }
void sleepMs(uint32_t ms) { threadOps.sleep(ms); }
int32_t usableProcessors() { return threadOps.usableProcessors(); }
void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t seen) { threadOps.waitWhileEquals(word, seen); }
void wakeWaiters(std::atomic<uint32_t>& word) { threadOps.wakeWaiters(word); }
