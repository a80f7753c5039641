// Times the start-up texture set: each recipe and the whole set, uploads and
// mipmaps included, the progress display left out. Run on all cores and on
// one, with the core count beside every figure.
//
//   bench_textures [runs] [threads]   (default 5 runs, best shown; with a
//                                     thread count only that figure)
#include "core/state.h"
#include "core/window.h"
#include "platform/display.h"
#include "platform/text_raster.h"
#include "textures/parallel.h"
#include "textures/startup_textures.h"
#include "textures/texture_store.h"

#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

struct Figures {
    double whole = 1e30;
    double cpu = 1e30; // the main thread's CPU time for the whole set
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
}
} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    DisplaySettings settings;
    settings.backend = DisplayBackend::Headless;
    if (!openDisplay(settings)) {
        std::fprintf(stderr, "bench_textures: %s\n", platformDisplayError());
        return 1;
    }
    allocateScratchBuffers();
    if (!startTextRaster()) {
        std::fprintf(stderr, "bench_textures: %s\n", textRasterError());
        return 1;
    }
    textureProgressStep = [] {}; // the progress display is left out
    const unsigned cores = std::thread::hardware_concurrency();

    const int onlyThreads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 0;
    Figures all, one;
    setTextureThreads(onlyThreads);
    const int threadsUsed = textureThreads();
    runOnce(all); // warm-up: fonts, thread pool, driver
    all = Figures{};
    for (int r = 0; r < runs; ++r)
        runOnce(all);
    if (onlyThreads) {
        std::printf("whole set: %.1f ms with %d threads, main thread CPU %.1f ms (cores: %u); goal < 150 ms\n",
                    all.whole, threadsUsed, all.cpu, cores);
        releaseDisplay();
        return 0;
    }
    setTextureThreads(1);
    for (int r = 0; r < runs; ++r)
        runOnce(one);

    std::printf("start-up texture set, best of %d runs, %s\n", runs, platformRendererName());
    std::printf("%-12s %12s %12s\n", "recipe", "all cores ms", "1 thread ms");
    for (int i = 0; i < startupTextureCount; ++i)
        std::printf("%-12s %12.2f %12.2f\n", startupTextureKey(i), all.perRecipe[i], one.perRecipe[i]);
    std::printf("whole set: %.1f ms on %u cores (%d threads), %.1f ms on 1 thread (CPU %.1f ms) (cores: %u); "
                "goal < 150 ms\n",
                all.whole, cores, threadsUsed, one.whole, one.cpu, cores);
    releaseDisplay();
    return 0;
}
