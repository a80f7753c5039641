#include "show/options.h"

#include "core/record_grid.h"
#include "core/show_time.h"
#include "show/command_line.h"
#include "platform/files/files.h"
#include "platform/output_file/output_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>
#include <cstdlib>
#include <cstring>

namespace {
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

// A relative name needs the current folder, which can have been removed
// while the shell stood in it: "" when it is there.
std::string currentFolderProblem(const std::string& given, const char* verb) {
    if (given == "-" || !pathOf(given).is_relative())
        return "";
    std::error_code ec;
    (void)std::filesystem::current_path(ec);
    if (!ec)
        return "";
    return std::string(verb) + given + ": " +
           (ec == std::errc::no_such_file_or_directory ? std::string("the current folder no longer exists")
                                                       : "the current folder cannot be found (" + ec.message() + ")");
}

// "cannot write FILE: why", or "" when the file can be written.
std::string fileTargetProblem(const std::string& given, const char* what) {
    if (given != "-" && given.back() == '/')
        return std::string(what) + " needs a file name, not a folder: " + given;
    const std::string noun = std::strcmp(what, "--report") == 0 ? "the report to " : "";
    std::string problem = currentFolderProblem(given, ("cannot write " + noun).c_str());
    if (!problem.empty())
        return problem;
    OutputTarget t = resolveOutput(given);
    problem = outputProblem(t);
    return problem.empty() ? "" : "cannot write " + noun + given + ": " + problem;
}

std::string recordTargetProblem(const std::string& given) {
    // A video is a file ffmpeg seeks back into (its index), a folder is
    // many files: neither goes down a stream.
    if (given == "-")
        return "--record cannot write to standard output: name an .mp4 or .mkv file, or a folder for the frames";
    std::string problem = currentFolderProblem(given, isVideoPath(given) ? "cannot write " : "cannot record into ");
    if (!problem.empty())
        return problem;
    OutputTarget t = resolveOutput(given);
    if (isVideoPath(given)) {
        if (given.back() == '/')
            return "--record needs a file name, not a folder: " + given;
        problem = outputProblem(t);
        if (!problem.empty())
            return "cannot write " + given + ": " + problem;
        // A device or a FIFO cannot be seeked back into: the video is made
        // in the scratch folder and copied at the end.
        const std::string scratch = recordingScratchFolder();
        if (t.kind == OutputKind::Stream && !folderWritable(scratch))
            return "cannot write " + given + ": the video is made in " + scratch +
                   (std::getenv("TMPDIR") ? " ($TMPDIR)" : "") + " before it is copied there, and " +
                   (isFolder(scratch)                   ? "that folder cannot be written"
                    : std::filesystem::exists(pathOf(scratch)) ? "it is not a folder"
                                                                : "that folder does not exist");
        return "";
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
    problem = outputProblem(t);
    return problem.empty() ? "" : "cannot record into " + given + ": " + problem;
}

// The name an output is written under, for telling two outputs apart: "-"
// is standard output as /dev/stdout names it.
std::string writtenName(const std::string& given) {
    return outputNameKey(resolveOutput(given == "-" ? "/dev/stdout" : given).path);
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
            bool inside = !o.recordPath.empty() && i == 0 && !isVideoPath(o.recordPath) &&
                          b.compare(0, a.size() + 1, a + "/") == 0;
            if (a == b || inside)
                return std::string(outputs[i].first) + " and " + outputs[j].first + " name the same file (" +
                       outputs[j].second + ")";
        }
    return "";
}
} // namespace

std::string recordingScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// ---- The option table ----------------------------------------------------------------
//
// One row per option: what follows its name, its lines in --help, and how it
// takes its words. The table gives parseOptions its options, --help its
// text (in the table's order) and, through --help, the manual page's check
// (tests/builds/install.sh). The options that each exclude or need another
// are checked after the table (parseOptions, droppedOption, targetProblem).

namespace {
// Takes the option's words (null where the command line has ended) into the
// options: null when they are good, else the message for stderr.
using TakeWords = const char* (*)(const char* const* words, ShowOptions& o);

struct OptionRow {
    const char* name;
    const char* alias;   // another spelling, or null
    const char* syntax;  // what follows the name in --help
    const char* help;    // --help's lines; null: given by a recording to the processes it starts, not for users
    int words;           // the words after the name that it takes
    OptionsResult ends;  // Help or Version end the parse at once; Run goes on
    TakeWords take;      // null: a switch that ends the parse or is taken by name alone
};

bool hasText(const char* word) { return word && *word; }

const OptionRow optionRows[] = {
    {"-bmark", nullptr, "", "benchmark mode (only as the first argument): score line\n"
                            "during the show, result screen at the end", 0, OptionsResult::Run,
     // As the first argument it is the benchmark flag (command_line.h) and
     // never reaches the table.
     [](const char* const*, ShowOptions&) -> const char* {
         return "-bmark switches benchmark mode on only as the first argument";
     }},
    {"--window", nullptr, "", "an 800 x 600 window (resizable) instead of fullscreen", 0, OptionsResult::Run,
     [](const char* const*, ShowOptions& o) -> const char* {
         o.window = true;
         return nullptr;
     }},
    {"--display", nullptr, " N", "the monitor for fullscreen (default 0)", 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         return parseIndex(w[0], o.displayIndex) ? nullptr : "--display needs a monitor number (0, 1, ...)";
     }},
    {"--headless", nullptr, "", "render off-screen with no sound device, real clock", 0, OptionsResult::Run,
     [](const char* const*, ShowOptions& o) -> const char* {
         o.headless = true;
         return nullptr;
     }},
    {"--gl", nullptr, " API", "1.1: draw with OpenGL 1.1 (the default); es: draw on\n"
                              "OpenGL ES 3 through the show's own fixed-function layer", 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         if (!w[0] || (std::strcmp(w[0], "1.1") != 0 && std::strcmp(w[0], "es") != 0))
             return "--gl needs 1.1 (OpenGL 1.1, the default) or es (OpenGL ES 3)";
         o.glEs = std::strcmp(w[0], "es") == 0;
         return nullptr;
     }},
    {"--record", nullptr, " FILE", "render the whole show off-line at a fixed frame rate:\n"
                                   "FILE.mp4 or FILE.mkv is a video with its sound (needs\n"
                                   "ffmpeg), any other FILE a folder of PNG frames and song.wav", 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         if (!hasText(w[0]))
             return "--record needs a file (.mp4, .mkv) or a folder";
         o.recordPath = w[0];
         return nullptr;
     }},
    {"--fps", nullptr, " N", "frames per second of --record and --shot (default 60)", 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         return parseFps(w[0], o.fps) ? nullptr : "--fps needs a whole number of frames per second, 1 ... 1000";
     }},
    {"--shot", nullptr, " MS FILE.png", "the frame at demo time MS, as --record renders it", 2, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         if (!parseDemoTime(w[0], o.shotMs))
             return "--shot needs a demo time in ms, 0 ... 165599, then a PNG file";
         if (!hasText(w[1]))
             return "--shot needs a PNG file after the time";
         o.shot = true;
         o.shotPath = w[1];
         return nullptr;
     }},
    {"--jobs", nullptr, " N", "processes that render a --record side by side, each a\n"
                              "stretch of the show (default: one for every 2 cores, at\n"
                              "most 8; 1 renders in order in this process); the\n"
                              "frames are the same whatever N is; -bmark records\n"
                              "in one process", 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         int jobs = 0;
         if (!parseIndex(w[0], jobs) || jobs < 1)
             return "--jobs needs a number of processes, 1 ... 64";
         o.jobs = static_cast<uint32_t>(jobs);
         return nullptr;
     }},
    {"--start", nullptr, " MS", "begin the show at demo time MS (0 ... 165599)", 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         return parseDemoTime(w[0], o.startMs) ? nullptr : "--start needs a demo time in ms, 0 ... 165599";
     }},
    {"--export-wav", nullptr, " FILE", "write the song as heard in the show (165.6 s,\n"
                                       "44100 Hz 16-bit stereo WAV; from --start MS when given)\n"
                                       "and exit; opens no display", 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         if (!hasText(w[0]))
             return "--export-wav needs a file name";
         o.exportWav = w[0];
         return nullptr;
     }},
    {"--vsync", nullptr, "", "tie the show's frames to the display refresh", 0, OptionsResult::Run,
     [](const char* const*, ShowOptions& o) -> const char* {
         o.vsync = VsyncChoice::On;
         return nullptr;
     }},
    {"--no-vsync", nullptr, "", "never wait for the refresh (default in benchmark mode)", 0, OptionsResult::Run,
     [](const char* const*, ShowOptions& o) -> const char* {
         o.vsync = VsyncChoice::Off;
         return nullptr;
     }},
    {"--report", nullptr, " FILE", "at the end, the run's figures as one JSON object in FILE\n"
                                   "(- for standard output)", 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         if (!hasText(w[0]))
             return "--report needs a file name (- for standard output)";
         o.reportPath = w[0];
         return nullptr;
     }},
    {"--help", "-h", "", "this text", 0, OptionsResult::Help, nullptr},
    {"--version", nullptr, "", "the version", 0, OptionsResult::Version, nullptr},
    {"--record-part", nullptr, "", nullptr, 2, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         if (!parseFrame(w[0], o.partFirst) || !parseFrame(w[1], o.partEnd) || o.partFirst >= o.partEnd)
             return "--record-part needs a first frame and an end frame after it";
         o.part = true;
         return nullptr;
     }},
    {"--record-stride", nullptr, "", nullptr, 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         int stride = 0;
         if (!parseIndex(w[0], stride) || stride < 1)
             return "--record-stride needs a number of processes";
         o.partStride = static_cast<uint32_t>(stride);
         return nullptr;
     }},
    {"--record-sound", nullptr, "", nullptr, 1, OptionsResult::Run,
     [](const char* const* w, ShowOptions& o) -> const char* {
         if (!hasText(w[0]))
             return "--record-sound needs a file name";
         o.partSound = w[0];
         return nullptr;
     }},
};
constexpr int optionWordsMax = 2;

const OptionRow* findOption(const char* arg) {
    for (const OptionRow& row : optionRows)
        if (std::strcmp(arg, row.name) == 0 || (row.alias && std::strcmp(arg, row.alias) == 0))
            return &row;
    return nullptr;
}

// The rows for users, each as "  NAME SYNTAX" with its lines from column 18
// (two spaces after a longer name), under the usage lines.
std::string makeHelpText() {
    std::string text = "usage: zyn [-bmark] [options]\n"
                       "\n"
                       "Plays the show: 165.6 seconds, ten scenes, in step with its own music.\n"
                       "Escape or closing the window ends it early.\n"
                       "\n";
    constexpr size_t helpColumn = 18;
    for (const OptionRow& row : optionRows) {
        if (!row.help)
            continue;
        std::string head = std::string("  ") + row.name + row.syntax;
        head += head.size() + 2 <= helpColumn ? std::string(helpColumn - head.size(), ' ') : "  ";
        text += head;
        for (const char* line = row.help; *line;) {
            const char* end = std::strchr(line, '\n');
            const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
            if (line != row.help)
                text += std::string(helpColumn, ' ');
            text.append(line, length);
            text += '\n';
            line += length + (end ? 1 : 0);
        }
    }
    return text;
}
} // namespace

const char* helpText() {
    static const std::string text = makeHelpText();
    return text.c_str();
}

OptionsResult parseOptions(int argc, char** argv, ShowOptions& options, std::string& message) {
    const bool benchmark = benchmarkMode(); // read once, by readCommandLine
    std::vector<std::string> given; // the options named, for the pairs that exclude each other
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (i == 1 && std::strcmp(arg, "-bmark") == 0)
            continue; // the benchmark flag, read by readCommandLine
        given.emplace_back(arg);
        const OptionRow* row = findOption(arg);
        if (!row) {
            message = std::string("unknown option ") + arg + " (see zyn --help)";
            return OptionsResult::Error;
        }
        if (row->ends != OptionsResult::Run)
            return row->ends;
        const char* words[optionWordsMax] = {};
        for (int k = 0; k < row->words && i + 1 + k < argc; ++k)
            words[k] = argv[i + 1 + k];
        if (const char* problem = row->take(words, options)) {
            message = problem;
            return OptionsResult::Error;
        }
        i += row->words;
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
