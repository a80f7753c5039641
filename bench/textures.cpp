// Times the start-up texture set: each recipe and the whole set, uploads and
// mipmaps included, the progress display left out. Run on all cores and on
// one, with the core count beside every figure. Beside the wall time stands
// the processor time of the whole process (every thread, user + sys): what
// the loops' workers cost beyond the work, waiting included.
//
//   bench_textures [runs] [threads]   (default 5 runs, best shown; with a
//                                     thread count only that figure)
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "platform/display/display.h"
#include "platform/text_raster/text_raster.h"
#include "platform/thread/thread.h"
#include "textures/parallel.h"
#include "textures/startup_textures.h"
#include "textures/texture_store.h"
#include "show/test_hooks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {
constexpr int earlierDraws = 162 + 24060 + 20004;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of the calling thread: on a loaded machine the one-thread figure
// is better read from this than from the wall clock.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU time of the whole process, every thread, user and system.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Figures {
    double whole = 1e30;
    double cpu = 1e30;        // the main thread's CPU time for the whole set
    double processCpu = 1e30; // every thread's
    std::vector<double> perRecipe = std::vector<double>(startupTextureCount, 1e30);
};

// One run of the set as start-up makes it; glFinish so the uploads are in.
void runOnce(Figures& best) {
    releaseTextureStore();
    seedRandom(54);
    for (int i = 0; i < earlierDraws; ++i)
        randomNext();
    glFinish();
    double start = nowMs();
    double startCpu = threadCpuMs();
    double startProcessCpu = processCpuMs();
    createCaptureTexture();
    resetWorkImages(7);
    for (int i = 0; i < startupTextureCount; ++i) {
        double t0 = nowMs();
        makeStartupTexture(i);
        double t1 = nowMs();
        best.perRecipe[i] = std::min(best.perRecipe[i], t1 - t0);
    }
    glFinish();
    best.whole = std::min(best.whole, nowMs() - start);
    best.cpu = std::min(best.cpu, threadCpuMs() - startCpu);
    best.processCpu = std::min(best.processCpu, processCpuMs() - startProcessCpu);
}
} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    DisplaySettings settings;
    settings.backend = DisplayBackend::Headless;
    if (!openDisplay(settings)) {
        std::fprintf(stderr, "bench_textures: %s\n", displayError());
        return 1;
    }
    allocateScratchBuffers();
    if (!startTextRaster()) {
        std::fprintf(stderr, "bench_textures: %s\n", textRasterError());
        return 1;
    }
    setTextureProgressStep([] {}); // the progress display is left out
    const unsigned cores = std::thread::hardware_concurrency();
    const int usable = usableProcessors();

    const int onlyThreads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 0;
    Figures all, one;
    setTextureThreads(onlyThreads);
    const int threadsUsed = textureThreads();
    runOnce(all); // warm-up: fonts, thread pool, driver
    all = Figures{};
    for (int r = 0; r < runs; ++r)
        runOnce(all);
    if (onlyThreads) {
        std::printf("whole set: %.1f ms with %d threads, main thread CPU %.1f ms, process CPU %.1f ms "
                    "(cores: %d usable of %u); goal < 150 ms\n",
                    all.whole, threadsUsed, all.cpu, all.processCpu, usable, cores);
        releaseDisplay();
        return 0;
    }
    setTextureThreads(1);
    for (int r = 0; r < runs; ++r)
        runOnce(one);

    std::printf("start-up texture set, best of %d runs, %s\n", runs, rendererName());
    std::printf("%-12s %12s %12s\n", "recipe", "all cores ms", "1 thread ms");
    for (int i = 0; i < startupTextureCount; ++i)
        std::printf("%-12s %12.2f %12.2f\n", startupTextureKey(i), all.perRecipe[i], one.perRecipe[i]);
    std::printf("whole set: %.1f ms with %d threads (process CPU %.1f ms), %.1f ms on 1 thread (CPU %.1f ms) "
                "(cores: %d usable of %u); goal < 150 ms\n",
                all.whole, threadsUsed, all.processCpu, one.whole, one.cpu, usable, cores);
    releaseDisplay();
    return 0;
}
