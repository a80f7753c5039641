// Makes the desktop icon from the show's own title picture: the frame at 8 s
// as --shot draws it, the picture between the letterbox bars (800 x 500)
// scaled down to 256 x 160 by averaging, centred on a clear 256 x 256 square.
//
//   make_icon [FILE.png]     (default: dist/zyn.png in the source tree)
//
// The install test checks that the committed icon is still what this makes.
#include "core/state.h"
#include "core/window.h"
#include "music/audio_output.h"
#include "platform/media_files/media_files.h"
#include "record/one_process.h"
#include "show/options.h"
#include "show/startup.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t titleMs = 8000;
constexpr int barRows = 50; // the letterbox bars of the title, top and bottom
constexpr int iconSize = 256;
constexpr int pictureWidth = 800, pictureHeight = 500;
constexpr int iconWidth = 256, iconHeight = 160;

std::vector<uint8_t> icon;

// Box filter: each icon pixel is the mean of the frame pixels it covers
// (800 / 256 = 3.125 and 500 / 160 = 3.125 frame pixels a side), weighted by
// how much of each it covers.
bool makeIcon(size_t, uint32_t, const uint8_t* rgba, void*) {
    icon.assign(static_cast<size_t>(iconSize) * iconSize * 4, 0);
    const double scale = static_cast<double>(pictureWidth) / iconWidth;
    const int top = (iconSize - iconHeight) / 2;
    for (int y = 0; y < iconHeight; ++y)
        for (int x = 0; x < iconWidth; ++x) {
            double sum[3] = {0, 0, 0}, weight = 0;
            double y0 = y * scale, y1 = (y + 1) * scale, x0 = x * scale, x1 = (x + 1) * scale;
            for (int sy = static_cast<int>(y0); sy < y1 && sy < pictureHeight; ++sy) {
                double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = static_cast<int>(x0); sx < x1 && sx < pictureWidth; ++sx) {
                    double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const uint8_t* p = rgba + (static_cast<size_t>(sy + barRows) * displayWidth + sx) * 4;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * p[c];
                    weight += w;
                }
            }
            uint8_t* q = &icon[(static_cast<size_t>(top + y) * iconSize + x) * 4];
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<uint8_t>(sum[c] / weight + 0.5);
            q[3] = 255;
        }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : std::string(ZYN_SOURCE_DIR) + "/dist/zyn.png";
    static char name[] = "zyn";
    static char* args[] = {name, nullptr};
    ShowOptions options;
    options.headless = true;
    options.vsync = VsyncChoice::Off;
    options.shot = true; // an off-line run, as --shot draws it
    readCommandLine(1, args);
    if (!startShow(options))
        return 1;
    bool made = runShots(&titleMs, 1, 0, options.fps, makeIcon, nullptr);
    closeAudioOutput();
    releaseDisplay();
    if (!made || !writePngFile(path, icon.data(), iconSize, iconSize)) {
        std::fprintf(stderr, "make_icon: cannot make %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
