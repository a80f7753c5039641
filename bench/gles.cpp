// Frames per second of every scene window through the fixed-function layer on
// OpenGL ES 3 against OpenGL 1.1, in one run on one renderer: the show's
// start-up on a headless 1.1 display, then on a headless ES 3 display, and on
// each the same frames (a virtual clock stepping through the window) timed
// from the first to the last present. Beside the rate, the processor time
// of the main thread per frame: the show's own code, the layer's batching
// (on ES) and the driver's front end, which runs on the same thread (the
// renderer rasterises on threads of its own). On ES also the layer's ES draw
// calls and uploaded bytes per frame.
//
//   bench_gles [frames per window, default 120]
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/fixed_gl.h"
#include "platform/clock/clock.h"
#include "show/startup.h"
#include "show/timeline.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {
constexpr int windows = 10;
constexpr uint32_t windowStarts[windows + 1] = {0,      13800,  27600,  41400,  55200, 69000,
                                                 96600, 110400, 138000, 151800, 165600};

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct WindowFigures {
    double fps = 0;
    double cpuMsPerFrame = 0;
    double drawsPerFrame = 0;
    double kilobytesPerFrame = 0;
    double uploadsPerFrame = 0;
};

bool measure(bool es, int frames, WindowFigures out[windows], std::string& renderer) {
    char name[] = "zyn";
    char* args[] = {name, nullptr};
    ShowOptions options;
    options.headless = true;
    options.vsync = VsyncChoice::Off;
    options.glEs = es;
    readCommandLine(1, args);
    if (!startShow(options))
        return false;
    renderer = rendererName();
    const uint32_t start = showClock().musicStart;
    for (int w = 0; w < windows; ++w) {
        const uint32_t first = windowStarts[w] + 500, last = windowStarts[w + 1] - 500;
        auto frameAt = [&](int i) {
            useVirtualClock(start + first + static_cast<uint32_t>((uint64_t(last - first) * i) / frames));
            showClock().musicStart = start;
            runFrame();
        };
        frameAt(0); // settles the window's state and its programs
        const FixedGlCounters before = fixedGlCounters();
        const double cpu0 = threadSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 1; i <= frames; ++i)
            frameAt(i);
        const auto t1 = std::chrono::steady_clock::now();
        const double cpu1 = threadSeconds();
        const FixedGlCounters after = fixedGlCounters();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        out[w].fps = frames / seconds;
        out[w].cpuMsPerFrame = (cpu1 - cpu0) * 1000.0 / frames;
        out[w].drawsPerFrame = static_cast<double>(after.draws - before.draws) / frames;
        out[w].kilobytesPerFrame = static_cast<double>(after.bytes - before.bytes) / 1024.0 / frames;
        out[w].uploadsPerFrame = static_cast<double>(after.uploads - before.uploads) / frames;
    }
    releaseDisplay();
    return true;
}
} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    WindowFigures gl[windows], es[windows];
    std::string glRenderer, esRenderer;
    if (!measure(false, frames, gl, glRenderer) || !measure(true, frames, es, esRenderer))
        return 1;
    std::printf("cores %u, %d frames a window\n1.1: %s\nES:  %s\n", std::thread::hardware_concurrency(), frames,
                glRenderer.c_str(), esRenderer.c_str());
    std::printf("window   1.1 fps  ES fps  ES/1.1   main-thread ms/frame 1.1  ES   ES draws/frame  uploads/frame  KiB/frame\n");
    for (int w = 0; w < windows; ++w)
        std::printf("%6d  %8.1f  %6.1f  %6.2f   %25.2f %5.2f  %14.1f  %13.1f  %9.1f\n", w + 1, gl[w].fps, es[w].fps,
                    es[w].fps / gl[w].fps, gl[w].cpuMsPerFrame, es[w].cpuMsPerFrame, es[w].drawsPerFrame,
                    es[w].uploadsPerFrame, es[w].kilobytesPerFrame);
    return 0;
}
