// Frames per second of windows 6 to 10, headless (EGL, llvmpipe, 800 x 600,
// no vsync): after the show's own start-up, a fixed number of frames at times
// spread over each window, each a whole frame of the frame loop (body, tail,
// swap) finished with glFinish. Also the time of the start-up's scene data.
//
//   bench_scenes_late [frames per window]   (default 60)
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "platform/clock/clock.h"
#include "platform/display/display.h"
#include "scenes/06_camera_paths.h"
#include "scenes/07_boot_lines.h"
#include "scenes/08_tunnel_points.h"
#include "show/startup.h"
#include "show/timeline.h"
#include "support/gl_test.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
double millisecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const unsigned cores = std::thread::hardware_concurrency();
    if (!startHeadlessShow())
        return 1;
    std::printf("cores %u  renderer %s\n", cores, rendererName());

    // The scene data of start-up step 8 on its own, repeated for a steadier
    // figure (the random sequence is left as it ends; nothing draws after).
    const int repeats = 50;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        setupCameraPaths();
        fillBootLines();
        buildTunnelAndStars();
    }
    std::printf("camera paths + boot lines + tunnel and stars: %.3f ms each  (cores %u)\n",
                millisecondsSince(t0) / repeats, cores);

    const uint32_t start = showClock().musicStart;
    for (int window = 6; window <= 10; ++window) {
        const SceneWindow& w = sceneWindows[window - 1];
        const uint32_t length = w.to - w.from;
        // Two frames to warm up, then the timed ones.
        for (int i = 0; i < 2; ++i) {
            useVirtualClock(start + w.from + 1000);
            showClock().musicStart = start;
            runFrame();
        }
        glFinish();
        double ms = 0, slowest = 0;
        uint32_t slowestAt = 0;
        for (int i = 0; i < frames; ++i) {
            const uint32_t t = w.from + static_cast<uint32_t>(static_cast<uint64_t>(length) * i / frames);
            auto f0 = std::chrono::steady_clock::now();
            useVirtualClock(start + t);
            showClock().musicStart = start;
            runFrame();
            glFinish();
            const double one = millisecondsSince(f0);
            ms += one;
            if (one > slowest) {
                slowest = one;
                slowestAt = t;
            }
        }
        std::printf("window %2d: %d frames in %.1f ms = %.1f frames per second, slowest %.1f ms at %u"
                    "  (cores %u)\n",
                    window, frames, ms, frames * 1000.0 / ms, slowest, slowestAt, cores);
    }
    releaseDisplay();
    return 0;
}
