#include "show/options.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool parseIndex(const char* text, int& value) {
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno || *end || v < 0 || v > 64)
        return false;
    value = static_cast<int>(v);
    return true;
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

// Windows takes both slashes between folders.
#ifdef _WIN32
const char* const separators = "/\\";
#else
const char* const separators = "/";
#endif
bool isSeparator(char c) { return std::strchr(separators, c) != nullptr; }

// An output path whose folder exists and can be written.
bool writableTarget(const std::string& path) {
    if (path.empty())
        return false;
    std::string dir = path;
    while (dir.size() > 1 && isSeparator(dir.back()))
        dir.pop_back();
    size_t slash = dir.find_last_of(separators);
    dir = slash == std::string::npos ? "." : slash == 0 ? dir.substr(0, 1) : dir.substr(0, slash);
    return folderWritable(dir);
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
           "                  44100 Hz 16-bit stereo WAV) and exit; opens no display\n"
           "  --vsync         tie the show's frames to the display refresh\n"
           "  --no-vsync      never wait for the refresh (default in benchmark mode)\n"
           "  --report FILE   at the end, the run's figures as one JSON object in FILE\n"
           "                  (- for standard output)\n"
           "  --help          this text\n"
           "  --version       the version\n";
}

OptionsResult parseOptions(int argc, char** argv, ShowOptions& options, std::string& message) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (i == 1 && std::strcmp(arg, "-bmark") == 0)
            continue;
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
    const std::string& out = options.shot ? options.shotPath : options.recordPath;
    if (offlineRun(options) && !writableTarget(out)) {
        message = "cannot write " + out + ": its folder does not exist or is not writable";
        return OptionsResult::Error;
    }
    return OptionsResult::Run;
}
