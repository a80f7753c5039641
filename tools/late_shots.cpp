// Runs the show's start-up off-screen, then writes the frame at each given
// demo time as a PNG, so windows 6 to 10 can be looked at one frame at a time.
// Two frames 20 ms apart run first, so each shot inherits the states of its
// own window's previous frame, as it does in the show.
//
//   late_shots [folder] [ms ...]
//     folder  default shots/
//     ms      default: three times in each of windows 6 to 10
#include "core/state.h"
#include "core/window.h"
#include "platform/clock/clock.h"
#include "show/options.h"
#include "show/startup.h"
#include "show/timeline.h"
#include "support/gl_test.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// clang-format off
const uint32_t defaultTimes[] = {
     72000,  82800,  94000, // 6 camera flight
     98600, 103600, 109100, // 7 boot console
    113400, 124200, 135400, // 8 tunnel flight
    140000, 145000, 150500, // 9 mirror approach
    153800, 158800, 164300, // 10 end screen
};
// clang-format on

// One frame of the show at demo time t, through the frame loop's own frame.
void frameAt(uint32_t start, uint32_t t) {
    useVirtualClock(start + t);
    showClock().musicStart = start;
    runFrame();
}
} // namespace

int main(int argc, char** argv) {
    std::string folder = "shots";
    std::vector<uint32_t> times;
    for (int i = 1; i < argc; ++i) {
        if (std::isdigit(static_cast<unsigned char>(argv[i][0]))) {
            times.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
        } else {
            folder = argv[i];
        }
    }
    if (times.empty())
        times.assign(std::begin(defaultTimes), std::end(defaultTimes));

    if (!startHeadlessShow())
        return 1;
    const uint32_t start = showClock().musicStart;

    std::filesystem::create_directories(folder);
    for (uint32_t t : times) {
        for (uint32_t back : {40u, 20u, 0u}) {
            // Settling frames stay inside the shot's window.
            uint32_t when = t >= back && sceneWindowAt(t - back) == sceneWindowAt(t) ? t - back : t;
            frameAt(start, when);
        }
        char file[512];
        std::snprintf(file, sizeof file, "%s/t%06u_w%d.png", folder.c_str(), t, sceneWindowAt(t));
        // The off-screen surface keeps the frame after the swap.
        if (!writeScreenPng(file))
            std::fprintf(stderr, "late_shots: cannot write %s\n", file);
        else
            std::printf("%s\n", file);
    }
    releaseDisplay();
    return 0;
}
