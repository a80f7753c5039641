// A small pool of worker threads, started on first use and kept for the run.
//
// One job at a time. The calling thread publishes it, works on it itself and
// returns when every chunk is done; it never waits for a worker that has not
// joined in, so a worker the system keeps off the processors delays nothing
// but the chunk it holds. Chunks are claimed with a compare-and-swap on one
// word that carries the job's number beside the next row, so a worker that
// wakes up late cannot take rows of a newer job with an old job's body.
// Workers spin briefly between jobs (the image operations come in quick
// succession) and then sleep.
#include "textures/parallel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {
struct Job {
    RangeBody body;
    void* context;
    int32_t count;
    int32_t chunk;
};

struct Pool {
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<int32_t> sleepers{0};
    int32_t started = 0;
    int32_t wanted = 0; // 0: all cores
    // The job in hand; written only while no claim of the previous job can
    // still succeed.
    std::atomic<RangeBody> body{nullptr};
    std::atomic<void*> context{nullptr};
    std::atomic<int32_t> count{0};
    std::atomic<int32_t> chunk{1};
    // High 32 bits: job number; low 32 bits: the next row to hand out.
    std::atomic<uint64_t> claim{0};
    std::atomic<int32_t> done{0}; // rows finished of the current job
};
// Never destroyed: the workers wait on it until the process ends.
Pool& pool = *new Pool;
// Set while this thread runs a chunk: a body that asks for a parallel loop
// of its own gets it on its own thread, not by replacing the job in hand.
thread_local bool insideChunk = false;

int32_t threadCount() {
    if (pool.wanted > 0)
        return pool.wanted;
    unsigned cores = std::thread::hardware_concurrency();
    return cores ? static_cast<int32_t>(cores) : 1;
}

uint32_t jobNumber(uint64_t word) { return static_cast<uint32_t>(word >> 32); }

// Claims and runs chunks of job `number` until none is left or the job is
// no longer current.
void work(uint32_t number) {
    for (;;) {
        uint64_t word = pool.claim.load();
        if (jobNumber(word) != number)
            return;
        Job job{pool.body.load(), pool.context.load(), pool.count.load(), pool.chunk.load()};
        int32_t begin = static_cast<int32_t>(word & 0xFFFFFFFFu);
        if (begin >= job.count)
            return;
        int32_t end = begin + job.chunk < job.count ? begin + job.chunk : job.count;
        uint64_t next = (word & ~uint64_t{0xFFFFFFFFu}) | static_cast<uint32_t>(end);
        // Succeeds only while the word still names this job and row, so the
        // job fields read above belong to it.
        if (!pool.claim.compare_exchange_weak(word, next))
            continue;
        insideChunk = true;
        job.body(job.context, begin, end);
        insideChunk = false;
        pool.done.fetch_add(end - begin);
    }
}

void workerLoop() {
    uint32_t seen = jobNumber(pool.claim.load());
    for (;;) {
        // Spin a little for the next job, then sleep until one comes.
        auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (jobNumber(pool.claim.load()) == seen && std::chrono::steady_clock::now() < spinUntil)
            std::this_thread::yield();
        if (jobNumber(pool.claim.load()) == seen) {
            std::unique_lock<std::mutex> guard(pool.lock);
            pool.sleepers.fetch_add(1);
            pool.wake.wait(guard, [&] { return jobNumber(pool.claim.load()) != seen; });
            pool.sleepers.fetch_sub(1);
        }
        seen = jobNumber(pool.claim.load());
        work(seen);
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
    if (threads <= 1 || insideChunk) {
        body(context, 0, count);
        return;
    }
    while (pool.started < threads - 1) {
        std::thread(workerLoop).detach();
        ++pool.started;
    }
    // The previous job is finished and every claim of it fails from here on
    // (its row counter is at its end), so its fields can be replaced.
    pool.body.store(body);
    pool.context.store(context);
    pool.count.store(count);
    // A few chunks per thread even out uneven rows and slow threads.
    int32_t chunk = count / (threads * 4);
    pool.chunk.store(chunk > 0 ? chunk : 1);
    pool.done.store(0);
    uint32_t number = jobNumber(pool.claim.load()) + 1;
    pool.claim.store(static_cast<uint64_t>(number) << 32);
    if (pool.sleepers.load() > 0) {
        std::lock_guard<std::mutex> guard(pool.lock);
        pool.wake.notify_all();
    }
    work(number);
    while (pool.done.load() < count)
        std::this_thread::yield();
}
