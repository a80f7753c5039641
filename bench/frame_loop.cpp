// Start-up time to the frame loop and frames per second of the frame loop,
// headless (EGL, no vsync), over a fixed number of frames.
#include "core/state.h"
#include "core/window.h"
#include "platform/clock/clock.h"
#include "show/startup.h"
#include "show/timeline.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    char name[] = "zyn";
    char* args[] = {name, nullptr};
    ShowOptions options;
    options.headless = true;
    options.vsync = VsyncChoice::Off;
    auto t0 = std::chrono::steady_clock::now();
    readCommandLine(1, args);
    if (!startShow(options))
        return 1;
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !runEnd().loopDone; ++i)
        runFrame();
    auto t2 = std::chrono::steady_clock::now();
    double startMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    double loopS = std::chrono::duration<double>(t2 - t1).count();
    std::printf("cores %u  renderer %s\n", std::thread::hardware_concurrency(), rendererName());
    std::printf("start-up to the frame loop: %.1f ms\n", startMs);
    std::printf("frame loop: %d frames in %.3f s = %.0f frames per second\n", frames, loopS, frames / loopS);
    releaseDisplay();
    return 0;
}
