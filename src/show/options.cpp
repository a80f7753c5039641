#include "show/options.h"

#include "core/show_time.h"
#include "platform/files.h"
#include "platform/output_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
bool isVideoName(const std::string& path) {
    return path.size() >= 4 &&
           (path.compare(path.size() - 4, 4, ".mp4") == 0 || path.compare(path.size() - 4, 4, ".mkv") == 0);
}

// One or more decimal digits and nothing else (no sign, no space).
bool digitsOnly(const char* text) {
    if (!text || !*text)
        return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

bool parseIndex(const char* text, int& value) {
    if (!digitsOnly(text) || std::strlen(text) > 3)
        return false;
    long v = std::strtol(text, nullptr, 10);
    if (v > 64)
        return false;
    value = static_cast<int>(v);
    return true;
}

// A demo time in ms: digits only, below the end of the show.
bool parseDemoTime(const char* text, uint32_t& value) {
    if (!digitsOnly(text))
        return false;
    errno = 0;
    unsigned long long v = std::strtoull(text, nullptr, 10);
    if (errno || v >= 165600)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool parseFps(const char* text, uint32_t& value) {
    if (!digitsOnly(text))
        return false;
    unsigned long v = std::strtoul(text, nullptr, 10);
    if (v < 1 || v > 1000)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool parseFrame(const char* text, uint64_t& value) {
    if (!digitsOnly(text) || std::strlen(text) > 12)
        return false;
    value = std::strtoull(text, nullptr, 10);
    return true;
}

// The frames of a recording from startMs: frame i stands at
// floor(i * 1000 / fps) ms, and the last one before the show's end.
uint64_t recordFrameCount(uint32_t startMs, uint32_t fps) {
    auto firstAt = [&](uint64_t ms) { return (ms * fps + 999) / 1000; };
    return firstAt(showLengthMs) - firstAt(startMs);
}

// An option that the rest of the command line would leave without effect is
// refused rather than dropped: the name of the first such pair, or "".
std::string droppedOption(const ShowOptions& o, bool benchmark, const std::vector<std::string>& given) {
    auto has = [&](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
    if (!o.exportWav.empty()) {
        for (const char* other : {"--record", "--shot", "--report", "--window", "--headless", "--display", "--gl", "--vsync",
                                  "--no-vsync", "--fps", "--jobs"})
            if (has(other))
                return std::string("--export-wav writes only the song and exits; it does not go with ") + other;
        if (benchmark)
            return "--export-wav writes only the song and exits; it does not go with -bmark";
    }
    const bool offline = offlineRun(o);
    if (has("--fps") && !offline)
        return "--fps belongs to --record or --shot";
    if (has("--jobs") && o.recordPath.empty())
        return "--jobs belongs to --record";
    if (has("--display") && (offline || o.headless))
        return std::string("--display chooses a monitor, and ") + (o.headless ? "--headless" : offline && o.shot ? "--shot" : "--record") +
               " draws off-screen";
    if ((has("--vsync") || has("--no-vsync")) && offline)
        return std::string(o.shot ? "--shot" : "--record") + " runs on a virtual clock, without a refresh to wait for; drop " +
               (has("--vsync") ? "--vsync" : "--no-vsync");
    return "";
}

// "cannot write FILE: why", or "" when the file can be written.
std::string fileTargetProblem(const std::string& given, const char* what) {
    if (given != "-" && given.back() == '/')
        return std::string(what) + " needs a file name, not a folder: " + given;
    OutputTarget t = resolveOutput(given);
    std::string problem = outputProblem(t);
    const std::string noun = std::strcmp(what, "--report") == 0 ? "the report to " : "";
    return problem.empty() ? "" : "cannot write " + noun + given + ": " + problem;
}

std::string recordTargetProblem(const std::string& given) {
    OutputTarget t = resolveOutput(given);
    if (isVideoName(given)) {
        if (given.back() == '/')
            return "--record needs a file name, not a folder: " + given;
        std::string problem = outputProblem(t);
        return problem.empty() ? "" : "cannot write " + given + ": " + problem;
    }
    // A folder of frames: a new one, or an empty one that makes way.
    if (t.kind == OutputKind::Folder) {
        std::error_code ec;
        if (!std::filesystem::is_empty(t.path, ec))
            return "cannot record into " + given + ": it is a folder that is not empty";
        if (!folderWritable(folderOf(t.path)))
            return "cannot record into " + given + ": its folder " + folderOf(t.path) + " cannot be written";
        return "";
    }
    if (t.kind != OutputKind::Missing)
        return "cannot record into " + given + ": it exists and is not a folder (a video needs .mp4 or .mkv)";
    std::string problem = outputProblem(t);
    return problem.empty() ? "" : "cannot record into " + given + ": " + problem;
}

// The name an output is written under, for telling two outputs apart: "-"
// is standard output as /dev/stdout names it.
std::string writtenName(const std::string& given) {
    return resolveOutput(given == "-" ? "/dev/stdout" : given).path;
}

// Every output checked before any work starts: each can be written, and no
// two name the same file.
std::string targetProblem(const ShowOptions& o) {
    std::vector<std::pair<const char*, std::string>> outputs;
    std::string problem;
    if (!o.recordPath.empty()) {
        problem = recordTargetProblem(o.recordPath);
        outputs.emplace_back("--record", o.recordPath);
    }
    if (problem.empty() && o.shot) {
        problem = fileTargetProblem(o.shotPath, "--shot");
        outputs.emplace_back("--shot", o.shotPath);
    }
    if (problem.empty() && !o.exportWav.empty()) {
        problem = fileTargetProblem(o.exportWav, "--export-wav");
        outputs.emplace_back("--export-wav", o.exportWav);
    }
    if (problem.empty() && !o.reportPath.empty()) {
        problem = o.reportPath == "-" ? "" : fileTargetProblem(o.reportPath, "--report");
        outputs.emplace_back("--report", o.reportPath);
    }
    if (!problem.empty())
        return problem;
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            std::string a = writtenName(outputs[i].second), b = writtenName(outputs[j].second);
            // A file inside the folder a recording makes would be lost with it.
            bool inside = !o.recordPath.empty() && i == 0 && !isVideoName(o.recordPath) &&
                          b.compare(0, a.size() + 1, a + "/") == 0;
            if (a == b || inside)
                return std::string(outputs[i].first) + " and " + outputs[j].first + " name the same file (" +
                       outputs[j].second + ")";
        }
    return "";
}
} // namespace

const char* helpText() {
    return "usage: zyn [-bmark] [options]\n"
           "\n"
           "Plays the show: 165.6 seconds, ten scenes, in step with its own music.\n"
           "Escape or closing the window ends it early.\n"
           "\n"
           "  -bmark          benchmark mode (only as the first argument): score line\n"
           "                  during the show, result screen at the end\n"
           "  --window        an 800 x 600 window (resizable) instead of fullscreen\n"
           "  --display N     the monitor for fullscreen (default 0)\n"
           "  --headless      render off-screen with no sound device, real clock\n"
           "  --gl API        1.1: draw with OpenGL 1.1 (the default); es: draw on\n"
           "                  OpenGL ES 3 through the show's own fixed-function layer\n"
           "  --record FILE   render the whole show off-line at a fixed frame rate:\n"
           "                  FILE.mp4 or FILE.mkv is a video with its sound (needs\n"
           "                  ffmpeg), any other FILE a folder of PNG frames and song.wav\n"
           "  --fps N         frames per second of --record and --shot (default 60)\n"
           "  --shot MS FILE.png  the frame at demo time MS, as --record renders it\n"
           "  --jobs N        processes that render a --record side by side, each a\n"
           "                  stretch of the show (default: one for every 2 cores, at\n"
           "                  most 8; 1 renders in order in this process); the\n"
           "                  frames are the same whatever N is; -bmark records\n"
           "                  in one process\n"
           "  --start MS      begin the show at demo time MS (0 ... 165599)\n"
           "  --export-wav FILE  write the song as heard in the show (165.6 s,\n"
           "                  44100 Hz 16-bit stereo WAV; from --start MS when given)\n"
           "                  and exit; opens no display\n"
           "  --vsync         tie the show's frames to the display refresh\n"
           "  --no-vsync      never wait for the refresh (default in benchmark mode)\n"
           "  --report FILE   at the end, the run's figures as one JSON object in FILE\n"
           "                  (- for standard output)\n"
           "  --help          this text\n"
           "  --version       the version\n";
}

OptionsResult parseOptions(int argc, char** argv, ShowOptions& options, std::string& message) {
    const bool benchmark = argc > 1 && std::strcmp(argv[1], "-bmark") == 0;
    std::vector<std::string> given; // the options named, for the pairs that exclude each other
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (i == 1 && std::strcmp(arg, "-bmark") == 0)
            continue;
        given.emplace_back(arg);
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
            return OptionsResult::Help;
        if (std::strcmp(arg, "--version") == 0)
            return OptionsResult::Version;
        if (std::strcmp(arg, "--window") == 0) {
            options.window = true;
        } else if (std::strcmp(arg, "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(arg, "--vsync") == 0) {
            options.vsync = VsyncChoice::On;
        } else if (std::strcmp(arg, "--no-vsync") == 0) {
            options.vsync = VsyncChoice::Off;
        } else if (std::strcmp(arg, "--gl") == 0) {
            const char* api = i + 1 < argc ? argv[i + 1] : nullptr;
            if (!api || (std::strcmp(api, "1.1") != 0 && std::strcmp(api, "es") != 0)) {
                message = "--gl needs 1.1 (OpenGL 1.1, the default) or es (OpenGL ES 3)";
                return OptionsResult::Error;
            }
            options.glEs = std::strcmp(api, "es") == 0;
            ++i;
        } else if (std::strcmp(arg, "--display") == 0) {
            if (!parseIndex(i + 1 < argc ? argv[i + 1] : nullptr, options.displayIndex)) {
                message = "--display needs a monitor number (0, 1, ...)";
                return OptionsResult::Error;
            }
            ++i;
        } else if (std::strcmp(arg, "--report") == 0) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                message = "--report needs a file name (- for standard output)";
                return OptionsResult::Error;
            }
            options.reportPath = argv[++i];
        } else if (std::strcmp(arg, "--record") == 0) {
            const char* path = i + 1 < argc ? argv[i + 1] : nullptr;
            if (!path || !*path) {
                message = "--record needs a file (.mp4, .mkv) or a folder";
                return OptionsResult::Error;
            }
            options.recordPath = path;
            ++i;
        } else if (std::strcmp(arg, "--fps") == 0) {
            if (!parseFps(i + 1 < argc ? argv[i + 1] : nullptr, options.fps)) {
                message = "--fps needs a whole number of frames per second, 1 ... 1000";
                return OptionsResult::Error;
            }
            ++i;
        } else if (std::strcmp(arg, "--shot") == 0) {
            if (!parseDemoTime(i + 1 < argc ? argv[i + 1] : nullptr, options.shotMs)) {
                message = "--shot needs a demo time in ms, 0 ... 165599, then a PNG file";
                return OptionsResult::Error;
            }
            const char* path = i + 2 < argc ? argv[i + 2] : nullptr;
            if (!path || !*path) {
                message = "--shot needs a PNG file after the time";
                return OptionsResult::Error;
            }
            options.shot = true;
            options.shotPath = path;
            i += 2;
        } else if (std::strcmp(arg, "--start") == 0) {
            if (!parseDemoTime(i + 1 < argc ? argv[i + 1] : nullptr, options.startMs)) {
                message = "--start needs a demo time in ms, 0 ... 165599";
                return OptionsResult::Error;
            }
            ++i;
        } else if (std::strcmp(arg, "--jobs") == 0) {
            int jobs = 0;
            if (!parseIndex(i + 1 < argc ? argv[i + 1] : nullptr, jobs) || jobs < 1) {
                message = "--jobs needs a number of processes, 1 ... 64";
                return OptionsResult::Error;
            }
            options.jobs = static_cast<uint32_t>(jobs);
            ++i;
        } else if (std::strcmp(arg, "--record-part") == 0) {
            // Given by a recording to the processes it starts; not for users.
            if (!parseFrame(i + 1 < argc ? argv[i + 1] : nullptr, options.partFirst) ||
                !parseFrame(i + 2 < argc ? argv[i + 2] : nullptr, options.partEnd) ||
                options.partFirst >= options.partEnd) {
                message = "--record-part needs a first frame and an end frame after it";
                return OptionsResult::Error;
            }
            options.part = true;
            i += 2;
        } else if (std::strcmp(arg, "--record-stride") == 0) {
            int stride = 0;
            if (!parseIndex(i + 1 < argc ? argv[i + 1] : nullptr, stride) || stride < 1) {
                message = "--record-stride needs a number of processes";
                return OptionsResult::Error;
            }
            options.partStride = static_cast<uint32_t>(stride);
            ++i;
        } else if (std::strcmp(arg, "--record-sound") == 0) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                message = "--record-sound needs a file name";
                return OptionsResult::Error;
            }
            options.partSound = argv[++i];
        } else if (std::strcmp(arg, "--export-wav") == 0) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                message = "--export-wav needs a file name";
                return OptionsResult::Error;
            }
            options.exportWav = argv[++i];
        } else if (std::strcmp(arg, "-bmark") == 0) {
            message = "-bmark switches benchmark mode on only as the first argument";
            return OptionsResult::Error;
        } else {
            message = std::string("unknown option ") + arg + " (see zyn --help)";
            return OptionsResult::Error;
        }
    }
    if (options.window && options.headless) {
        message = "--window and --headless exclude each other";
        return OptionsResult::Error;
    }
    if (options.shot && !options.recordPath.empty()) {
        message = "--shot and --record exclude each other";
        return OptionsResult::Error;
    }
    if (options.shot && options.startMs > options.shotMs) {
        message = "--shot lies before --start";
        return OptionsResult::Error;
    }
    if (offlineRun(options) && options.window) {
        message = "--record and --shot render off-screen; drop --window";
        return OptionsResult::Error;
    }
    if (options.part && options.recordPath.empty()) {
        message = "--record-part belongs to --record";
        return OptionsResult::Error;
    }
    message = droppedOption(options, benchmark, given);
    if (!message.empty())
        return OptionsResult::Error;
    if (!options.recordPath.empty() && !options.part && recordFrameCount(options.startMs, options.fps) == 0) {
        message = "--start " + std::to_string(options.startMs) + " leaves no frame to record at " +
                  std::to_string(options.fps) + " fps";
        return OptionsResult::Error;
    }
    // A share of a split recording writes where its recording has checked.
    message = options.part ? "" : targetProblem(options);
    if (!message.empty())
        return OptionsResult::Error;
    return OptionsResult::Run;
}
