// The command line of the Linux build. The designed rule stands: "-bmark",
// exact and as the first argument, switches benchmark mode on. Everything else
// is a long option that changes how the show is presented, never the show.
#pragma once
#include <cstdint>
#include <string>

enum class VsyncChoice { Default, On, Off };

struct ShowOptions {
    bool window = false;   // --window: an 800 x 600 resizable window
    int displayIndex = 0;  // --display N
    bool headless = false; // --headless: off-screen, no sound device
    bool glEs = false;     // --gl es: OpenGL ES 3 through the fixed-function layer (--gl 1.1: the default)
    VsyncChoice vsync = VsyncChoice::Default;
    std::string recordPath; // --record FILE: .mp4/.mkv through ffmpeg, else a folder of PNGs
    uint32_t fps = 60;      // --fps N for --record and --shot
    bool shot = false;      // --shot MS FILE.png
    uint32_t shotMs = 0;
    std::string shotPath;
    uint32_t startMs = 0;   // --start MS
    uint32_t jobs = 0;      // --jobs N for --record (0: chosen from the cores)
    // One process's share of a recording split across processes (given by
    // the recording itself): frames partFirst ... partEnd - 1 of the grid,
    // into recordPath (a video-only .mkv, or the recording's folder), with the
    // sound into partSound when that is set.
    bool part = false;
    uint64_t partFirst = 0;
    uint64_t partEnd = 0;
    std::string partSound;
    // A share of a split video draws every partStride-th frame from
    // partFirst to partEnd and sends them raw on its stdout (0: a stretch,
    // every frame, into the folder).
    uint32_t partStride = 0;
    std::string exportWav; // --export-wav FILE: the song as a WAV, no display
    std::string reportPath; // --report FILE: the run's figures as JSON ("-" stdout)
};

// The show runs off-line on a virtual clock (--record, --shot).
inline bool offlineRun(const ShowOptions& o) { return o.shot || !o.recordPath.empty(); }

// Where a video into a device or a FIFO is made before it is copied there:
// $TMPDIR, else /tmp.
std::string recordingScratchFolder();

enum class OptionsResult { Run, Help, Version, Error };

// Parses argv[1 ...]. On Error, message holds one line for stderr (exit 2).
OptionsResult parseOptions(int argc, char** argv, ShowOptions& options, std::string& message);
const char* helpText();
