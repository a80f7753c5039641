// What a larger frame costs: frames per second and processor time per frame
// (this process and the renderer's threads) of each of windows 1 to 9 at
// one --size, headless (EGL, no vsync), at fixed demo times in the middle of
// each window after the real start-up. One size a process (the show starts
// once); bench/sizes.sh runs 1x, 2x and 4x side by side.
//
//   bench_sizes [WxH] [frames per window]   (default 800x600, 120 frames)
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "platform/clock/clock.h"
#include "scenes/scenes.h"
#include "show/startup.h"
#include "show/timeline.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
} // namespace

int main(int argc, char** argv) {
    int width = 800, height = 600;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2)
        return std::fprintf(stderr, "usage: bench_sizes [WxH] [frames]\n"), 2;
    int frames = argc > 2 ? std::atoi(argv[2]) : 120;
    if (frames < 1)
        frames = 1;
    static char name[] = "zyn";
    static char* args[] = {name, nullptr};
    ShowOptions options;
    options.headless = true;
    options.vsync = VsyncChoice::Off;
    if (width != 800 || height != 600)
        options.frameWidth = width, options.frameHeight = height;
    readCommandLine(1, args);
    if (!startShow(options))
        return 1;
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("size %dx%d  cores %u  renderer %s  %d frames a window, no vsync\n", width, height, cores,
                rendererName(), frames);
    const uint32_t start = showClock().musicStart;
    for (int window = 1; window <= 9; ++window) {
        const uint32_t middle = (sceneWindows[window - 1].from + sceneWindows[window - 1].to) / 2;
        for (int i = 0; i < 10; ++i) { // warm-up
            useVirtualClock(start + middle);
            showClock().musicStart = start;
            runFrame();
        }
        glFinish();
        const double cpu0 = processSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            useVirtualClock(start + middle + static_cast<uint32_t>(i % 100));
            showClock().musicStart = start;
            runFrame();
        }
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = processSeconds() - cpu0;
        std::printf("window %d at %6u ms: %7.1f fps  %7.2f ms processor a frame  [%u cores]\n", window, middle,
                    frames / seconds, 1000.0 * cpu / frames, cores);
    }
    return 0;
}
