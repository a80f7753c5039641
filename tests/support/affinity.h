// Confining the test process to two of its processors (as taskset or a
// cpuset would), for tests of what follows the affinity mask. Linux only.
#pragma once
#ifdef __linux__
#include <sched.h>

// The mask the process had, to put back.
struct SavedAffinity {
    cpu_set_t mask;
    int processors = 0; // how many it holds
};

inline SavedAffinity currentAffinity() {
    SavedAffinity s;
    CPU_ZERO(&s.mask);
    if (sched_getaffinity(0, sizeof s.mask, &s.mask) == 0)
        s.processors = CPU_COUNT(&s.mask);
    return s;
}

// Confines the process to the first two processors of saved; false when it
// cannot.
inline bool confineToTwoProcessors(const SavedAffinity& saved) {
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &saved.mask)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    return sched_setaffinity(0, sizeof two, &two) == 0;
}

inline void restoreAffinity(const SavedAffinity& saved) { sched_setaffinity(0, sizeof saved.mask, &saved.mask); }
#endif
