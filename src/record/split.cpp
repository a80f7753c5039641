// A recording split across processes.
//
//  - how many processes, and the cost of each window's frames
//  - splitting the frames into stretches of one cost
//  - the run: starting the shares, the progress line, joining what they wrote
#include "record/split.h"
#include "record/targets.h"

#include "platform/display.h"
#include "platform/media_files.h"
#include "show/report.h"
#include "show/timeline.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// ---- how many processes, and the cost of each window's frames --------------------

namespace {
// Processor time of one frame of each window in ms, measured on llvmpipe
// with a 60 fps recording into a video: drawn (encoding included), and run
// through without rasterising. Only the proportions matter.
struct WindowCost {
    double drawn;
    double through;
};
// clang-format off
constexpr WindowCost windowCosts[sceneWindowCount] = {
    //  drawn  through
    {   112,   0.4 }, // 1 title
    {   183,   1.2 }, // 2 wireframe
    {    97,   1.8 }, // 3 vertex analysis
    {    94,   1.0 }, // 4 kicked chrome
    {   195,   9.8 }, // 5 structure build-up
    {   212,   2.9 }, // 6 camera flight
    {   186,   7.5 }, // 7 boot console
    {   310,   1.0 }, // 8 tunnel flight
    {   177,   6.5 }, // 9 mirror approach
    {    30,   0.5 }, // 10 end screen
};
// clang-format on
// A process's own start-up (meshes, textures, the song), in the same units.
constexpr double startupCost = 1500;
// A stretch that costs less than this is not worth a process of its own.
constexpr double smallestShare = 10000;
} // namespace

uint32_t recordJobs(const ShowOptions& options) {
    if (options.jobs > 0)
        return options.jobs;
    unsigned cores = std::thread::hardware_concurrency();
    if (cores < 6)
        return 1;
    return std::min(8u, cores / 2);
}

// ---- splitting the frames into stretches of one cost ----------------------------------

std::vector<RecordPart> planRecordParts(uint64_t first, uint64_t end, uint32_t fps, uint32_t jobs) {
    if (end <= first)
        return {};
    if (fps == 0)
        fps = 1;
    const uint64_t n = end - first;
    // Running sums of the two costs, frame by frame.
    std::vector<double> drawn(n + 1, 0.0), through(n + 1, 0.0);
    for (uint64_t i = 0; i < n; ++i) {
        int window = sceneWindowAt(recordFrameTime(first + i, fps));
        const WindowCost& c = windowCosts[std::clamp(window, 1, sceneWindowCount) - 1];
        drawn[i + 1] = drawn[i] + c.drawn;
        through[i + 1] = through[i] + c.through;
    }
    auto cost = [&](uint64_t b, uint64_t e) { return startupCost + through[b] + (drawn[e] - drawn[b]); };
    jobs = std::max<uint32_t>(1, std::min<uint64_t>(jobs, static_cast<uint64_t>(cost(0, n) / smallestShare) + 1));

    // Frame i stands at a whole millisecond when i * 1000 is a multiple of fps.
    const uint64_t step = fps / std::gcd<uint64_t>(fps, 1000);
    auto aligned = [&](uint64_t local) { return (first + local) % step == 0; };

    // Greedy stretches of at most `limit` each; the smallest limit that needs
    // no more than `jobs` of them is found by bisection.
    auto split = [&](double limit, std::vector<RecordPart>* parts) {
        uint64_t b = 0;
        uint32_t count = 0;
        while (b < n) {
            uint64_t e = b + 1;
            while (e < n && cost(b, e + 1) <= limit)
                ++e;
            if (e < n) {
                uint64_t back = e;
                while (back > b && !aligned(back))
                    --back;
                if (back > b) {
                    e = back;
                } else {
                    while (e < n && !aligned(e))
                        ++e;
                }
            }
            if (parts)
                parts->push_back(RecordPart{first + b, first + e});
            ++count;
            b = e;
        }
        return count;
    };
    double lo = 0, hi = cost(0, n);
    for (int i = 0; i < 60 && hi - lo > 1.0; ++i) {
        double mid = (lo + hi) / 2;
        if (split(mid, nullptr) <= jobs)
            hi = mid;
        else
            lo = mid;
    }
    std::vector<RecordPart> parts;
    split(hi, &parts);
    return parts;
}

// ---- the run --------------------------------------------------------------------------

namespace {
struct Share {
    RecordPart part;
    ChildProcess child;
    fs::path video; // its piece of video (a video recording)
    uint64_t written = 0;
    bool running = false;
};

struct SplitState {
    std::vector<Share> shares;
    fs::path partial; // the finished video or folder, before the rename
    fs::path sound;
    fs::path list;
    fs::path report; // the last share's report, when it goes to standard output
    bool toVideo = false;
};

void removeSplitFiles(SplitState& s, bool everything) {
    std::error_code ec;
    for (Share& share : s.shares)
        if (!share.video.empty())
            fs::remove(share.video, ec);
    if (s.toVideo) {
        fs::remove(s.sound, ec);
        fs::remove(s.list, ec);
    }
    if (!s.report.empty())
        fs::remove(s.report, ec);
    if (everything)
        fs::remove_all(s.partial, ec);
}

void stopShares(SplitState& s) {
    for (Share& share : s.shares)
        if (share.running) {
            stopChild(share.child);
            share.running = false;
        }
}

// The pieces of video in order, for ffmpeg's concat reader: plain names of
// our own beside the list, so nothing in the user's path needs quoting.
bool writePieceList(const SplitState& s) {
    std::ofstream out(s.list);
    out << "ffconcat version 1.0\n";
    for (const Share& share : s.shares)
        out << "file '" << share.video.filename().string() << "'\n";
    out.close();
    return static_cast<bool>(out);
}

bool copyToStdout(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return in.good() || in.eof() ? std::fwrite(text.data(), 1, text.size(), stdout) == text.size() : false;
}
} // namespace

int runSplitRecording(const ShowOptions& options) {
    if (!reportPathUsable(options.reportPath))
        return 1;
    const std::string& target = options.recordPath;
    const fs::path path = recordTargetPath(target);
    SplitState s;
    s.toVideo = isVideoPath(target);
    const uint32_t fps = options.fps;
    const uint64_t first = firstRecordFrame(options.startMs, fps);
    const uint64_t end = firstRecordFrame(showLengthMs, fps);
    const std::string own = ".zyn-partial-" + std::to_string(getpid());
    auto failEarly = [&](const std::string& why) {
        std::fprintf(stderr, "zyn: %s\n", why.c_str());
        removeSplitFiles(s, true);
        return 1;
    };

    std::error_code ec;
    if (s.toVideo) {
        std::string error;
        if (runProgram({"ffmpeg", "-hide_banner", "-version"}, true, error) != 0)
            return failEarly("cannot start the video encoder (" + (error.empty() ? "ffmpeg failed" : error) +
                             "); install ffmpeg, or record into a folder");
        s.partial = partialName(path, path.extension().string().c_str());
        s.sound = path.parent_path() / (own + ".wav");
        s.list = path.parent_path() / (own + ".txt");
    } else {
        if (fs::exists(path, ec) && !(fs::is_directory(path, ec) && fs::is_empty(path, ec)))
            return failEarly(target + " exists and is not an empty folder");
        s.partial = partialName(path, "");
        fs::create_directories(s.partial, ec);
        if (ec)
            return failEarly("cannot create " + s.partial.string() + ": " + ec.message());
        s.sound = s.partial / "song.wav";
    }

    std::vector<RecordPart> parts = planRecordParts(first, end, fps, recordJobs(options));
    // Each share's renderer gets its part of the cores, unless told otherwise.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    unsigned threads = std::max<unsigned>(1, (cores + parts.size() - 1) / std::max<size_t>(1, parts.size()));
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);

    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return failEarly("cannot find the program's own file: " + ec.message());
    installQuitSignals();
    for (size_t k = 0; k < parts.size(); ++k) {
        Share share;
        share.part = parts[k];
        std::vector<std::string> args = {self.string(),
                                         "--record-part",
                                         std::to_string(share.part.first),
                                         std::to_string(share.part.end),
                                         "--fps",
                                         std::to_string(fps),
                                         "--start",
                                         std::to_string(options.startMs)};
        if (s.toVideo) {
            char name[32];
            std::snprintf(name, sizeof name, "-%03zu.mkv", k);
            share.video = path.parent_path() / (own + name);
            args.insert(args.end(), {"--record", share.video.string()});
        } else {
            args.insert(args.end(), {"--record", s.partial.string()});
        }
        if (k == 0)
            args.insert(args.end(), {"--record-sound", s.sound.string()});
        if (k + 1 == parts.size() && !options.reportPath.empty()) {
            // The last share runs every frame to the end, so its figures
            // are the whole run's.
            if (options.reportPath == "-")
                s.report = path.parent_path() / (own + ".report.json");
            args.insert(args.end(), {"--report", s.report.empty() ? options.reportPath : s.report.string()});
        }
        std::string error;
        s.shares.push_back(share);
        if (!startChildReading(s.shares.back().child, args, error)) {
            stopShares(s);
            return failEarly("cannot start a recording process (" + error + ")");
        }
        s.shares.back().running = true;
    }

    // Every share writes one byte a frame; the progress line adds them up.
    const uint64_t total = end - first;
    RecordProgress progress;
    progress.tty = isatty(2) != 0;
    bool failed = false, interrupted = false;
    std::vector<pollfd> fds;
    std::vector<size_t> owners;
    char buffer[4096];
    for (;;) {
        fds.clear();
        owners.clear();
        for (size_t k = 0; k < s.shares.size(); ++k)
            if (s.shares[k].running) {
                fds.push_back(pollfd{s.shares[k].child.output, POLLIN, 0});
                owners.push_back(k);
            }
        if (fds.empty())
            break;
        int ready = poll(fds.data(), fds.size(), 250);
        if (pollPlatformEvent() == DisplayEvent::Quit) {
            interrupted = true;
            break;
        }
        if (ready < 0 && errno != EINTR) {
            failed = true;
            break;
        }
        for (size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Share& share = s.shares[owners[i]];
            ssize_t got = read(share.child.output, buffer, sizeof buffer);
            if (got > 0) {
                share.written += static_cast<uint64_t>(got);
            } else if (got == 0 || errno != EINTR) {
                int status = finishChild(share.child);
                share.running = false;
                if (status != 0 || share.written != share.part.end - share.part.first)
                    failed = true;
            }
        }
        if (failed)
            break;
        uint64_t done = 0;
        for (const Share& share : s.shares)
            done += share.written;
        printRecordProgress(progress, done, total, false);
    }
    // Ctrl-C reaches the shares too, and one may end before this process
    // reads its own signal: that is still an interruption.
    if (failed && pollPlatformEvent() == DisplayEvent::Quit)
        interrupted = true;
    if (failed || interrupted) {
        stopShares(s);
        if (progress.lastPrint >= 0 && progress.tty)
            std::fputc('\n', stderr);
        removeSplitFiles(s, true);
        std::fprintf(stderr, "zyn: %s; nothing was written to %s\n",
                     interrupted ? "the recording was interrupted" : "a recording process failed", target.c_str());
        return 1;
    }
    printRecordProgress(progress, total, total, true);

    // The pieces joined, with the sound, into the finished file.
    if (s.toVideo) {
        std::string error;
        std::vector<std::string> join = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                         "-f", "concat", "-safe", "0", "-i", s.list.string(),
                                         "-i", s.sound.string(), "-map", "0:v", "-map", "1:a",
                                         "-c:v", "copy", "-c:a", "aac", "-b:a", "256k"};
        if (endsWith(target, ".mp4"))
            join.insert(join.end(), {"-movflags", "+faststart"});
        join.push_back(s.partial.string());
        if (!writePieceList(s) || runProgram(join, true, error) != 0) {
            removeSplitFiles(s, true);
            std::fprintf(stderr, "zyn: the video encoder could not join the pieces%s; nothing was written to %s\n",
                         error.empty() ? "" : (" (" + error + ")").c_str(), target.c_str());
            return 1;
        }
    } else {
        fs::remove(path, ec); // an empty folder of that name makes way
    }
    fs::rename(s.partial, path, ec);
    if (ec) {
        std::fprintf(stderr, "zyn: cannot rename %s to %s: %s\n", s.partial.string().c_str(), target.c_str(),
                     ec.message().c_str());
        removeSplitFiles(s, true);
        return 1;
    }
    int status = 0;
    if (!s.report.empty() && !copyToStdout(s.report))
        status = 1;
    removeSplitFiles(s, false);
    return status;
}
