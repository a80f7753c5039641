// Threads in the browser. The page runs the show on its main thread, which
// must hand the browser its turn to draw a frame or play sound; ASYNCIFY
// lets a wait deep in the show (sleepMs, the present of a frame) unwind to
// the browser and come back. A thread the show starts (the sound's block
// mixer) is a fiber: it runs when the main thread waits, until it sleeps,
// and its sleep ends at the main thread's next wait after its time. The
// texture pool asks std::thread for its workers, which this build has not:
// it draws every row on the main thread, the same rows as on many threads.
//
// Two builds. The plain one has no threads: one processor is usable, and
// waitWhileEquals never blocks (no other thread could change the word), it
// only returns and the callers' loops look again. The threaded one
// (zyn-mt.js, for a page that is cross-origin isolated) gives std::thread
// its workers from a pool started with the page, one for each processor the
// browser reports, and the texture workers run on them; the waits are the
// futex of the shared memory. The sound's mixer stays a fiber of the main
// thread in both: the worklet's port belongs to the main thread.
#include "platform/thread/thread_backend.h"
#include "platform/thread/web_threads.h"

#include <emscripten.h>
#include <emscripten/fiber.h>

#include <cstdlib>
#include <vector>
#if defined(__EMSCRIPTEN_PTHREADS__)
#include <climits>
#include <cmath>
#include <emscripten/threading.h>
#endif

namespace {
namespace web {

constexpr size_t fiberStackBytes = 256 * 1024;
constexpr size_t asyncifyStackBytes = 256 * 1024;

struct WebThread {
    emscripten_fiber_t fiber;
    ThreadBody body = nullptr;
    double wakeMs = 0; // performance.now at which its sleep ends
    bool done = false;
    void* stack = nullptr;
    void* asyncifyStack = nullptr;
};

struct WebThreads {
    emscripten_fiber_t mainFiber;
    void* mainAsyncifyStack = nullptr;
    bool mainReady = false;
    std::vector<WebThread*> threads;
    WebThread* running = nullptr; // the fiber running now, null on the main thread
};
WebThreads web;

void fiberEntry(void* arg) {
    WebThread* t = static_cast<WebThread*>(arg);
    t->body();
    t->done = true;
    web.running = nullptr;
    emscripten_fiber_swap(&t->fiber, &web.mainFiber); // never resumed
}

double nextWake() {
    double next = 0;
    bool any = false;
    for (WebThread* t : web.threads)
        if (!t->done && (!any || t->wakeMs < next))
            next = t->wakeMs, any = true;
    return any ? next : -1;
}
bool startThread(ThreadBody body) {
    if (!web.mainReady) {
        web.mainAsyncifyStack = std::malloc(asyncifyStackBytes);
        if (!web.mainAsyncifyStack)
            return false;
        emscripten_fiber_init_from_current_context(&web.mainFiber, web.mainAsyncifyStack, asyncifyStackBytes);
        web.mainReady = true;
    }
    WebThread* t = new WebThread;
    t->body = body;
    t->stack = std::malloc(fiberStackBytes);
    t->asyncifyStack = std::malloc(asyncifyStackBytes);
    if (!t->stack || !t->asyncifyStack) {
        std::free(t->stack);
        std::free(t->asyncifyStack);
        delete t;
        return false;
    }
    emscripten_fiber_init(&t->fiber, fiberEntry, t, t->stack, fiberStackBytes, t->asyncifyStack,
                          asyncifyStackBytes);
    t->wakeMs = emscripten_get_now();
    web.threads.push_back(t);
    return true;
}

void runThreads() {
    if (web.running)
        return;
    const double now = emscripten_get_now();
    for (size_t i = 0; i < web.threads.size(); ++i) {
        WebThread* t = web.threads[i];
        if (t->done || t->wakeMs > now)
            continue;
        web.running = t;
        emscripten_fiber_swap(&web.mainFiber, &t->fiber);
        web.running = nullptr;
    }
    // The ended ones are left: their fiber's stack may not be freed from
    // inside it, and the show starts one such thread a run.
}

void yieldFor(uint32_t ms) {
    const double until = emscripten_get_now() + ms;
    do {
        runThreads();
        double now = emscripten_get_now();
        double wait = until - now;
        const double wake = nextWake();
        if (wake >= 0 && wake - now < wait)
            wait = wake - now;
        emscripten_sleep(wait > 0 ? static_cast<unsigned>(wait + 0.999) : 0);
    } while (emscripten_get_now() < until);
    runThreads();
}

void sleepMs(uint32_t ms) {
    if (web.running) {
        // A thread's sleep: back to the main thread until its time.
        WebThread* t = web.running;
        t->wakeMs = emscripten_get_now() + ms;
        web.running = nullptr;
        emscripten_fiber_swap(&t->fiber, &web.mainFiber);
        return;
    }
    yieldFor(ms);
}

#if defined(__EMSCRIPTEN_PTHREADS__)
// The processors the browser reports, at most 16: the pool the page starts
// holds one worker more than that less one (cmake/web_page.cmake), since a
// thread beyond the pool would start only when the main thread gives the
// browser its turn, and the texture job waits for it without one.
int32_t usableProcessors() {
    int cores = emscripten_num_logical_cores();
    if (cores > 16)
        cores = 16;
    return cores > 0 ? cores : 1;
}

void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t seen) {
    emscripten_futex_wait(reinterpret_cast<uint32_t*>(&word), seen, INFINITY);
}
void wakeWaiters(std::atomic<uint32_t>& word) { emscripten_futex_wake(reinterpret_cast<uint32_t*>(&word), INT_MAX); }
#else
int32_t usableProcessors() { return 1; }

void waitWhileEquals(std::atomic<uint32_t>&, uint32_t) {}
void wakeWaiters(std::atomic<uint32_t>&) {}
#endif

} // namespace web
} // namespace

void runWebThreads() { web::runThreads(); }
void yieldToBrowser(uint32_t ms) { web::yieldFor(ms); }

const ThreadBackendOps threadOps = {
    .start = web::startThread,
    .sleep = web::sleepMs,
    .usableProcessors = web::usableProcessors,
    .waitWhileEquals = web::waitWhileEquals,
    .wakeWaiters = web::wakeWaiters,
};
