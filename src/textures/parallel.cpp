// A small pool of worker threads, started on first use and kept for the run.
// The calling thread takes part; chunks are handed out through one atomic
// counter.
#include "textures/parallel.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {
struct Pool {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<std::thread> workers;
    int32_t wanted = 0; // 0: all cores
    // The job in hand.
    uint64_t generation = 0;
    RangeBody body = nullptr;
    void* context = nullptr;
    int32_t count = 0;
    int32_t chunk = 1;
    int32_t helpers = 0; // workers asked to join this job
    std::atomic<int32_t> next{0};
    int32_t running = 0; // workers still busy with this job
};
// Never destroyed: the workers wait on it until the process ends.
Pool& pool = *new Pool;

int32_t threadCount() {
    if (pool.wanted > 0)
        return pool.wanted;
    unsigned cores = std::thread::hardware_concurrency();
    return cores ? static_cast<int32_t>(cores) : 1;
}

void runChunks(RangeBody body, void* context, int32_t count, int32_t chunk) {
    for (;;) {
        int32_t begin = pool.next.fetch_add(chunk);
        if (begin >= count)
            return;
        int32_t end = begin + chunk < count ? begin + chunk : count;
        body(context, begin, end);
    }
}

void workerLoop(int32_t index) {
    uint64_t seen = 0;
    for (;;) {
        RangeBody body;
        void* context;
        int32_t count, chunk;
        {
            std::unique_lock<std::mutex> guard(pool.lock);
            pool.wake.wait(guard, [&] { return pool.generation != seen && index < pool.helpers; });
            seen = pool.generation;
            body = pool.body;
            context = pool.context;
            count = pool.count;
            chunk = pool.chunk;
        }
        runChunks(body, context, count, chunk);
        std::lock_guard<std::mutex> guard(pool.lock);
        if (--pool.running == 0)
            pool.finished.notify_one();
    }
}
} // namespace

void setTextureThreads(int32_t count) { pool.wanted = count < 0 ? 0 : count; }
int32_t textureThreads() { return threadCount(); }

void parallelRanges(int32_t count, RangeBody body, void* context) {
    if (count <= 0)
        return;
    int32_t threads = threadCount();
    if (threads > count)
        threads = count;
    if (threads <= 1) {
        body(context, 0, count);
        return;
    }
    int32_t helpers = threads - 1;
    {
        std::unique_lock<std::mutex> guard(pool.lock);
        while (static_cast<int32_t>(pool.workers.size()) < helpers) {
            int32_t index = static_cast<int32_t>(pool.workers.size());
            pool.workers.emplace_back(workerLoop, index);
            pool.workers.back().detach();
        }
        pool.body = body;
        pool.context = context;
        pool.count = count;
        // A few chunks per thread even out uneven rows.
        pool.chunk = count / (threads * 4) > 0 ? count / (threads * 4) : 1;
        pool.next.store(0);
        pool.helpers = helpers;
        pool.running = helpers;
        ++pool.generation;
    }
    pool.wake.notify_all();
    runChunks(body, context, count, pool.chunk);
    std::unique_lock<std::mutex> guard(pool.lock);
    pool.finished.wait(guard, [] { return pool.running == 0; });
}
