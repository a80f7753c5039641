/*
 * Turns the argument vector into a ShowOptions record and tells the caller what to do next: run,
 * print help, print the version or report an error. One left-to-right pass writes each accepted
 * option straight into the record, and the first help, version or refused argument ends it.
 * Settings stored before such an early return stay in the record, and message is written only on
 * an error.
 */
#include "frame/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// Options that the design names and later work builds; refused until then so
// that nobody mistakes a silently ignored --record for a recording.
const char* const notYetOptions[] = {"--record", "--shot", "--start", "--report", "--fps"};

// Accepts a whole decimal number from 0 to 64 and leaves value untouched on failure. Null stands
// for a missing argument and is refused like empty text.
bool parseIndex(const char* text, int& value) {
    if (!text || !*text)
        return false;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // A character left at end refuses "2x", and also "abc", where end stays at the start.
    if (errno || *end || v < 0 || v > 64)
        return false;
    value = static_cast<int>(v);
    return true;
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
           "  --export-wav FILE  write the song as heard in the show (165.6 s,\n"
           "                  44100 Hz 16-bit stereo WAV) and exit; opens no display\n"
           "  --vsync         tie the show's frames to the display refresh\n"
           "  --no-vsync      never wait for the refresh (default in benchmark mode)\n"
           "  --help          this text\n"
           "  --version       the version\n";
}

OptionsResult parseOptions(int argc, char** argv, ShowOptions& options, std::string& message) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Skipped without storing anything; at any later position the same word reaches the error
        // branch below.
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
            // The last of --vsync and --no-vsync wins.
            options.vsync = VsyncChoice::On;
        } else if (std::strcmp(arg, "--no-vsync") == 0) {
            options.vsync = VsyncChoice::Off;
        } else if (std::strcmp(arg, "--display") == 0) {
            if (!parseIndex(i + 1 < argc ? argv[i + 1] : nullptr, options.displayIndex)) {
                message = "--display needs a monitor number (0, 1, ...)";
                return OptionsResult::Error;
            }
            // Steps over the number, which would otherwise be read as the next option.
            ++i;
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
            // Reached only when no branch above matched, so a listed name that gains its own
            // branch is no longer refused here.
            for (const char* later : notYetOptions)
                if (std::strcmp(arg, later) == 0) {
                    message = std::string(arg) + " is not available in this build yet";
                    return OptionsResult::Error;
                }
            message = std::string("unknown option ") + arg + " (see zyn --help)";
            return OptionsResult::Error;
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (options.window && options.headless) {
        message = "--window and --headless exclude each other";
        return OptionsResult::Error;
    }
    return OptionsResult::Run;
}
