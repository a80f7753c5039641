// A recording split across processes.
//
//  - how many processes, and the cost of each window's frames
//  - splitting the frames into stretches of one cost
//  - the run: starting the shares, the progress line, joining what they wrote
#include "record/split.h"
#include "record/targets.h"

#include "platform/display.h"
#include "platform/media_files.h"
#include "platform/output_file.h"
#include "platform/thread.h"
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
#include <csignal>
#include <poll.h>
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

namespace {
// The memory one recording process takes (its textures, meshes, the
// renderer), with some room: about 270 MB were measured.
constexpr uint64_t processMegabytes = 320;

uint64_t availableMegabytes() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    while (in >> key >> kb) {
        if (key == "MemAvailable:")
            return kb / 1024;
        in.ignore(1 << 10, '\n');
    }
    return 0;
}
} // namespace

uint32_t recordJobs(const ShowOptions& options, std::string* capped) {
    // The processors this process may run on (taskset, a cpuset), not the
    // machine's: more processes than that only take turns.
    unsigned cores = static_cast<unsigned>(usableProcessors());
    uint32_t jobs = options.jobs;
    if (jobs == 0)
        jobs = cores < 6 ? 1 : std::min(8u, cores / 2);
    // Never more processes than cores, nor than the memory holds.
    uint64_t megabytes = availableMegabytes();
    uint32_t limit = std::min<uint64_t>(cores, megabytes ? std::max<uint64_t>(1, megabytes / processMegabytes) : cores);
    if (jobs <= limit)
        return jobs;
    if (capped && options.jobs > 0)
        *capped = "--jobs " + std::to_string(options.jobs) + " is more than this machine runs side by side (" +
                  std::to_string(cores) + " usable cores, " + std::to_string(megabytes) + " MB available); using " +
                  std::to_string(limit);
    return limit;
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
constexpr size_t frameBytes = static_cast<size_t>(displayWidth) * displayHeight * 4;

struct Share {
    RecordPart part;     // a stretch (a folder), or the first of every stride-th frame (a video)
    ChildProcess child;
    uint64_t frames = 0; // what it sends
    uint64_t written = 0;
    size_t pending = 0;  // bytes of the frame being read when the run stopped
    bool running = false;
    std::string tail;    // what came after its frames: the report, when it writes one
};

struct SplitState {
    RecordTarget target;
    std::vector<Share> shares;
    ChildProcess encoder;
    fs::path partial; // the finished video or folder, before the rename
    fs::path sound;
    fs::path video;   // the encoder's video, before the sound is added
    size_t reporter = 0; // the share that writes the run's report
    std::vector<uint8_t> frame;
};

void removeSplitFiles(SplitState& s, bool everything) {
    std::error_code ec;
    if (s.target.video) {
        fs::remove(s.sound, ec);
        fs::remove(s.video, ec);
    }
    if (everything)
        fs::remove_all(s.partial, ec);
}

// Every share and the encoder ended: all asked at once (SIGTERM), and what
// has not ended within one grace is killed. The share that writes the report
// is read to its end meanwhile (it writes the report as it stops); the others
// are cut off, so that one stuck in a write sees its pipe close.
void stopShares(SplitState& s) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(childGraceMs * 2);
    auto left = [&] {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
    };
    for (size_t k = 0; k < s.shares.size(); ++k)
        if (s.shares[k].running) {
            if (k != s.reporter && s.shares[k].child.output >= 0) {
                close(s.shares[k].child.output);
                s.shares[k].child.output = -1;
            }
            askChildToStop(s.shares[k].child);
        }
    askChildToStop(s.encoder);
    if (s.reporter < s.shares.size() && s.shares[s.reporter].running) {
        Share& r = s.shares[s.reporter];
        char buffer[1 << 16];
        // Bytes of its current frame already taken (a video share).
        size_t at = s.target.video ? r.pending : 0;
        while (left() > 0) {
            pollfd fd{r.child.output, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0)
                continue;
            ssize_t got = read(r.child.output, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EINTR))
                break;
            if (got < 0)
                continue;
            r.tail.append(buffer, static_cast<size_t>(got));
            // Only what follows the last whole frame (or the last dot) is
            // the report.
            if (s.target.video) {
                while (at + r.tail.size() >= frameBytes) {
                    r.tail.erase(0, frameBytes - at);
                    at = 0;
                }
            } else {
                size_t text = r.tail.find_first_not_of('.');
                r.tail.erase(0, text == std::string::npos ? r.tail.size() : text);
            }
        }
    }
    for (Share& share : s.shares)
        if (share.running) {
            stopChild(share.child, left());
            share.running = false;
        }
    if (s.encoder.pid > 0)
        stopChild(s.encoder, left());
}

// Reads what a share sends into buffer, up to bytes, waiting at most 250 ms.
// The count read (0 when nothing came yet), or -1 at its end.
ssize_t readShare(Share& share, void* buffer, size_t bytes) {
    pollfd fd{share.child.output, POLLIN, 0};
    if (poll(&fd, 1, 250) <= 0)
        return 0;
    ssize_t got = read(share.child.output, buffer, bytes);
    if (got < 0 && errno == EINTR)
        return 0;
    return got > 0 ? got : -1;
}

// The rest of what a share sends after its frames (the report), to its end.
bool readTail(Share& share) {
    char buffer[4096];
    for (;;) {
        if (quitSignalPending())
            return false;
        ssize_t got = readShare(share, buffer, sizeof buffer);
        if (got < 0)
            return true;
        share.tail.append(buffer, static_cast<size_t>(got));
    }
}

std::string shareFailure(Share& share) {
    std::string said = childMessage(share.child);
    return "a recording process failed" + (said.empty() ? std::string() : ": " + said);
}
} // namespace

int runSplitRecording(const ShowOptions& options, uint32_t jobs) {
    SplitState s;
    s.target = recordTarget(options.recordPath);
    const std::string& given = options.recordPath;
    const uint32_t fps = options.fps;
    const uint64_t first = firstRecordFrame(options.startMs, fps);
    const uint64_t end = firstRecordFrame(showLengthMs, fps);
    installQuitSignals();
    removeStalePartials(s.target.base.string());
    std::error_code ec;

    // The shares: for a folder, stretches of one cost, each writing its
    // PNGs; for a video, every jobs-th frame each, sent raw to this process,
    // which feeds them in order into one encoder, as one process would.
    std::vector<RecordPart> parts;
    if (s.target.video) {
        for (uint64_t k = 0; k < jobs && first + k < end; ++k)
            parts.push_back(RecordPart{first + k, end});
        s.video = partialName(s.target, ".video.mkv");
        s.sound = partialName(s.target, ".wav");
        s.partial = partialName(s.target, s.target.path.extension().string().c_str());
        std::string error;
        if (!startChild(s.encoder, encoderCommand(fps, s.video.string()), ChildPipe::Input, error)) {
            std::fprintf(stderr, "zyn: cannot start the video encoder (%s); install ffmpeg, or record into a folder\n",
                         error.c_str());
            releaseChild(s.encoder);
            return 1;
        }
        s.reporter = 0;
    } else {
        parts = planRecordParts(first, end, fps, jobs);
        s.partial = partialName(s.target, "");
        fs::create_directories(s.partial, ec);
        if (ec) {
            std::fprintf(stderr, "zyn: cannot create %s: %s\n", s.partial.c_str(), ec.message().c_str());
            return 1;
        }
        s.sound = s.partial / "song.wav";
        // The last stretch runs every frame to the end: its figures are the
        // whole run's.
        s.reporter = parts.size() - 1;
    }
    // Each share's renderer gets its part of the cores, unless told otherwise.
    unsigned cores = static_cast<unsigned>(usableProcessors());
    unsigned threads = std::max<unsigned>(1, (cores + parts.size() - 1) / std::max<size_t>(1, parts.size()));
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);

    auto giveUp = [&](const std::string& why) {
        stopShares(s);
        releaseChild(s.encoder);
        for (Share& share : s.shares)
            releaseChild(share.child);
        removeSplitFiles(s, true);
        std::fprintf(stderr, "zyn: %s; nothing was written to %s\n", why.c_str(), given.c_str());
        return 1;
    };
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return giveUp("cannot find the program's own file: " + ec.message());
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
                                         std::to_string(options.startMs),
                                         "--record",
                                         s.target.video ? s.target.path.string() : s.partial.string()};
        if (s.target.video) {
            args.insert(args.end(), {"--record-stride", std::to_string(parts.size())});
            share.frames = (share.part.end - share.part.first + parts.size() - 1) / parts.size();
        } else {
            share.frames = share.part.end - share.part.first;
        }
        if (options.glEs)
            args.insert(args.end(), {"--gl", "es"});
        if (k == 0)
            args.insert(args.end(), {"--record-sound", s.sound.string()});
        if (k == s.reporter && !options.reportPath.empty())
            args.insert(args.end(), {"--report", "-"});
        std::string error;
        s.shares.push_back(share);
        if (!startChild(s.shares.back().child, args, ChildPipe::Output, error))
            return giveUp("cannot start a recording process (" + error + ")");
        s.shares.back().running = true;
    }

    const uint64_t total = end - first;
    RecordProgress progress;
    progress.tty = isatty(2) != 0;
    std::string failure;
    bool interrupted = false;
    if (s.target.video) {
        // Frame i comes from share (i - first) % jobs: read each whole, in
        // order, and pass it on.
        s.frame.resize(frameBytes);
        for (uint64_t i = 0; i < total && failure.empty() && !interrupted; ++i) {
            Share& share = s.shares[i % s.shares.size()];
            size_t got = 0;
            while (got < frameBytes) {
                if (quitSignalPending()) {
                    interrupted = true;
                    break;
                }
                ssize_t n = readShare(share, s.frame.data() + got, frameBytes - got);
                if (n < 0) {
                    failure = shareFailure(share);
                    break;
                }
                got += static_cast<size_t>(n);
            }
            if (got < frameBytes) {
                share.pending = got;
                break;
            }
            ++share.written;
            if (!writeToChild(s.encoder, s.frame.data(), frameBytes)) {
                if (s.encoder.interrupted || quitSignalPending())
                    interrupted = true;
                else if (s.encoder.stalled)
                    failure = "the video encoder stopped: it took nothing for " + std::to_string(childStallSeconds) + " s";
                else
                    failure = "the video encoder stopped" +
                              (childMessage(s.encoder).empty() ? "" : ": " + childMessage(s.encoder));
                break;
            }
            printRecordProgress(progress, i + 1, total, false);
        }
    } else {
        // Every share writes one byte a frame; the progress line adds them up.
        char buffer[4096];
        for (bool busy = true; busy && failure.empty() && !interrupted;) {
            busy = false;
            std::vector<pollfd> fds;
            std::vector<size_t> owners;
            for (size_t k = 0; k < s.shares.size(); ++k)
                if (s.shares[k].running && s.shares[k].written < s.shares[k].frames) {
                    fds.push_back(pollfd{s.shares[k].child.output, POLLIN, 0});
                    owners.push_back(k);
                }
            if (fds.empty())
                break;
            busy = true;
            poll(fds.data(), fds.size(), 250);
            if (quitSignalPending()) {
                interrupted = true;
                break;
            }
            for (size_t f = 0; f < fds.size(); ++f) {
                if (!(fds[f].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                Share& share = s.shares[owners[f]];
                size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, share.frames - share.written));
                ssize_t got = read(share.child.output, buffer, want);
                if (got > 0)
                    share.written += static_cast<uint64_t>(got);
                else if (got == 0 || errno != EINTR)
                    failure = shareFailure(share);
            }
            uint64_t done = 0;
            for (const Share& share : s.shares)
                done += share.written;
            printRecordProgress(progress, done, total, false);
        }
    }
    // What each share sends after its frames (the report), then its end.
    for (size_t k = 0; k < s.shares.size() && failure.empty() && !interrupted; ++k) {
        Share& share = s.shares[k];
        if (!readTail(share)) {
            interrupted = true;
            break;
        }
        int status = finishChild(share.child);
        share.running = false;
        if (share.child.interrupted || quitSignalPending())
            interrupted = true;
        else if (status != 0)
            failure = shareFailure(share);
    }
    if (progress.lastPrint >= 0 && progress.tty)
        std::fputc('\n', stderr);
    // The report goes out as one process would write it: after the run,
    // whatever became of the recording, and interrupted or not.
    auto report = [&]() {
        const std::string& text = s.reporter < s.shares.size() ? s.shares[s.reporter].tail : std::string();
        if (options.reportPath.empty() || text.empty())
            return true;
        std::string error;
        if (writeReport(options.reportPath, text, error))
            return true;
        std::fprintf(stderr, "zyn: %s\n", error.c_str());
        return false;
    };
    if (!failure.empty() || interrupted) {
        giveUp(interrupted ? "the recording was interrupted" : failure);
        report();
        return 1;
    }

    // The video closed and its sound added, as one process does it.
    if (s.target.video) {
        if (finishChild(s.encoder) != 0) {
            std::string said = childMessage(s.encoder);
            int status = giveUp(s.encoder.interrupted ? "the recording was interrupted"
                                                      : "the video encoder failed" + (said.empty() ? "" : ": " + said));
            report();
            return status;
        }
        std::string error;
        bool stopped = false;
        if (runProgram(muxCommand(s.target, s.video.string(), s.sound.string(), s.partial.string()), error,
                       &stopped) != 0) {
            giveUp(stopped ? "the recording was interrupted"
                           : "the video encoder could not add the sound" + (error.empty() ? "" : ": " + error));
            report();
            return 1;
        }
    }
    std::string error;
    if (!placeRecording(s.target, s.partial, error)) {
        giveUp(error);
        report();
        return 1;
    }
    printRecordProgress(progress, total, total, true);
    removeSplitFiles(s, false);
    releaseChild(s.encoder);
    for (Share& share : s.shares)
        releaseChild(share.child);
    return report() ? 0 : 1;
}
