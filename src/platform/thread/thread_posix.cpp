// Threads on Linux: std::thread raised to SCHED_FIFO where the user may
// (most may not, and keep the normal priority), nanosleep, the affinity mask
// (sched_getaffinity) and the futex for sleeping on a word. Lacks: a raised
// priority without real-time rights.
#include "platform/thread/thread_backend.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {
namespace posix {

bool startThread(ThreadBody body) {
    try {
        std::thread worker([body] {
            // Time-critical where allowed; an unprivileged user keeps the
            // normal priority, which is fine for a 5 ms poll.
            sched_param param{};
            param.sched_priority = sched_get_priority_min(SCHED_FIFO);
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
            body();
        });
        worker.detach();
        return true;
    } catch (...) {
        return false;
    }
}

void sleepMs(uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

int32_t usableProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        int count = CPU_COUNT(&mask);
        if (count > 0)
            return count;
    }
    // No mask to read (more processors than a cpu_set_t holds): the
    // machine's count.
    unsigned cores = std::thread::hardware_concurrency();
    return cores ? static_cast<int32_t>(cores) : 1;
}

// The futex works on the word's own four bytes.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t seen) {
    // Returns at once when the word no longer holds seen, on a wake-up and
    // on a signal; the caller's loop tells them apart.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void wakeWaiters(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

} // namespace posix
} // namespace

const ThreadBackendOps threadOps = {
    .start = posix::startThread,
    .sleep = posix::sleepMs,
    .usableProcessors = posix::usableProcessors,
    .waitWhileEquals = posix::waitWhileEquals,
    .wakeWaiters = posix::wakeWaiters,
};
