// A small pool of worker threads, started on first use and kept for the run,
// one per processor the process may run on.
//
// One job at a time. The calling thread publishes it, wakes the workers,
// works on it itself and returns when every chunk is done; it never waits
// for a worker that has not joined in, so a worker that wakes late or that
// the system keeps off the processors delays nothing but the chunk it holds.
// Chunks are claimed with a compare-and-swap on one word that carries the
// job's number beside the next row, so a worker that wakes up late cannot
// take rows of a newer job with an old job's body.
//
// Nobody spins for long. Between jobs the start-up draws progress frames and
// runs serial code for hundreds of microseconds, so a worker that spun
// through those gaps would burn a processor for nothing (and take it from
// the other programs of a busy machine); a worker looks for a new job for a
// few microseconds, which catches the passes that follow each other
// directly, and then sleeps on the word that numbers the jobs. The caller
// waits for the last chunks in the same way, on the word of finished jobs.
// Both sleeps go without a lock, so one wake-up starts every worker at once
// rather than one after the other.
#include "textures/parallel.h"

#include "platform/thread/thread.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

namespace {
// Long enough for the next pass of an operation to be published, short
// enough to cost nothing beside a pass.
constexpr auto spinTime = std::chrono::microseconds(5);

// Above every row count, so no chunk can start there.
constexpr uint32_t closedRow = 0x7FFFFFFFu;

struct Job {
    RangeBody body;
    void* context;
    int32_t count;
    int32_t chunk;
};

struct Pool {
    int32_t started = 0;
    int32_t wanted = 0; // 0: every processor the process may use
    // The job in hand; written only while no claim can succeed (the claim
    // word is closed).
    std::atomic<RangeBody> body{nullptr};
    std::atomic<void*> context{nullptr};
    std::atomic<int32_t> count{0};
    std::atomic<int32_t> chunk{1};
    // High 32 bits: job number; low 32 bits: the next row to hand out, or
    // closedRow while the next job is being set up.
    std::atomic<uint64_t> claim{0};
    std::atomic<int32_t> done{0}; // rows finished of the current job
    // The number of the newest job, which the workers sleep on, and of the
    // newest finished one, which the caller sleeps on. Each sleeper counts
    // itself in before it looks at the word, and each waker changes the word
    // before it looks at the count, so a wake-up is never missed.
    std::atomic<uint32_t> posted{0};
    std::atomic<uint32_t> finished{0};
    std::atomic<int32_t> sleepers{0};
    std::atomic<bool> callerSleeps{false};
    // A chunk that threw (no memory): the first one's exception, raised
    // again on the calling thread once the job is done. Written before that
    // chunk's rows count as done.
    std::atomic<bool> failing{false};
    std::exception_ptr failure;
};
// Never destroyed: the workers wait on it until the process ends.
Pool& pool = *new Pool;
// Set while this thread runs a chunk: a body that asks for a parallel loop
// of its own gets it on its own thread, not by replacing the job in hand.
thread_local bool insideChunk = false;

int32_t threadCount() {
    if (pool.wanted > 0)
        return pool.wanted;
    // Read per job (one system call): a process moved to other processors
    // gets as many threads as it may use now.
    return usableProcessors();
}

uint32_t jobNumber(uint64_t word) { return static_cast<uint32_t>(word >> 32); }

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Polls ready() for at most spinTime; true as soon as it holds.
template <typename Ready>
bool spinUntil(Ready ready) {
    auto until = std::chrono::steady_clock::now() + spinTime;
    do {
        for (int i = 0; i < 32; ++i) {
            if (ready())
                return true;
            relax();
        }
    } while (std::chrono::steady_clock::now() < until);
    return ready();
}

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
        try {
            job.body(job.context, begin, end);
        } catch (...) {
            bool first = false;
            if (pool.failing.compare_exchange_strong(first, true))
                pool.failure = std::current_exception();
        }
        insideChunk = false;
        // The chunk that completes the job says so, and wakes the caller if
        // it sleeps.
        if (pool.done.fetch_add(end - begin) + (end - begin) == job.count) {
            pool.finished.store(number);
            if (pool.callerSleeps.load())
                wakeWaiters(pool.finished);
        }
    }
}

void workerLoop() {
    uint32_t seen = pool.posted.load();
    for (;;) {
        auto isPosted = [&] { return pool.posted.load() != seen; };
        if (!spinUntil(isPosted)) {
            pool.sleepers.fetch_add(1);
            while (!isPosted())
                waitWhileEquals(pool.posted, seen);
            pool.sleepers.fetch_sub(1);
        }
        seen = pool.posted.load();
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
    // A system that gives no more threads (a limit, no memory for a stack)
    // leaves the job to those there are: the rows are the same either way.
    while (pool.started < threads - 1) {
        try {
            std::thread(workerLoop).detach();
        } catch (const std::system_error&) {
            break;
        }
        ++pool.started;
    }
    // The previous job is finished, but a worker may still be reading its
    // fields: close its word first, so that no claim can succeed with a mix
    // of its word and the new count (its row counter lies below a larger new
    // count), and only then replace the fields.
    uint32_t number = jobNumber(pool.claim.load());
    pool.claim.store(static_cast<uint64_t>(number) << 32 | closedRow);
    pool.body.store(body);
    pool.context.store(context);
    pool.count.store(count);
    // A few chunks per thread even out uneven rows and slow threads.
    int32_t chunk = count / (threads * 4);
    pool.chunk.store(chunk > 0 ? chunk : 1);
    pool.done.store(0);
    ++number;
    pool.claim.store(static_cast<uint64_t>(number) << 32);
    pool.posted.store(number);
    if (pool.sleepers.load() > 0)
        wakeWaiters(pool.posted);
    work(number);
    auto isFinished = [&] { return pool.finished.load() == number; };
    if (!spinUntil(isFinished)) {
        pool.callerSleeps.store(true);
        for (uint32_t last = pool.finished.load(); last != number; last = pool.finished.load())
            waitWhileEquals(pool.finished, last);
        pool.callerSleeps.store(false);
    }
    if (pool.failing.load()) {
        std::exception_ptr failure = pool.failure;
        pool.failure = nullptr;
        pool.failing.store(false);
        std::rethrow_exception(failure);
    }
}
