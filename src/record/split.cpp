// A recording split across processes.
//
//  - how many processes, and the cost of each window's frames
//  - splitting the frames into stretches of one cost
//  - the run, step by step: setting up, starting the shares, reading their
//    frames (a video) or their progress (a folder), their tails, the report,
//    closing the video and placing the recording
//
// Every system call is behind platform/child_process/child_process.h: the same steps run
// on Linux and on Windows.
#include "record/split.h"
#include "record/targets.h"

#include "platform/child_process/child_process.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/output_file/output_file.h"
#include "platform/thread/thread.h"
#include "scenes/scenes.h"
#include "show/report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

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
// The memory of a recording, counted in MB with some room over the peaks
// measured (VmHWM of each process, the whole show and its last seconds, on 2,
// 6 and 13 cores; F is a frame of width x height x 4 bytes in MB):
//
//   size        F     a share   one process   the encoder: 2 cores  6      13
//   800x600     1.8   217                                                  252
//   1920x1080   7.9   298-299   265                        426             823
//   3840x2160   31.6  494-506   367                        1448     1940  2740-2801
//
// A share is its textures, meshes and renderer (about 200 MB) and about 9.7
// frames (the target's colour and depth, the read-back and its turned copy,
// the frames queued for its pipe, the renderer's own). The encoder (x264,
// which runs 1.5 threads a core, each with frames of its own, besides its
// look-ahead) takes about 90 MB, 38 frames and 4 to 5 more frames a core it
// may use: 1.5 GB at 2160p on 2 cores, 2.8 GB on 13.
constexpr uint64_t processMegabytes = 320;
constexpr uint64_t processFrames = 10;
constexpr uint64_t encoderMegabytes = 90;
constexpr uint64_t encoderFrames = 38, encoderFramesPerCore = 5;

uint64_t frameMegabytes(int width, int height) {
    const uint64_t bytes = static_cast<uint64_t>(width) * height * 4;
    return (bytes + (1u << 20) - 1) >> 20;
}
} // namespace

uint64_t recordShareMegabytes(int width, int height) {
    return processMegabytes + processFrames * frameMegabytes(width, height);
}

uint64_t recordEncoderMegabytes(int width, int height, unsigned cores) {
    return encoderMegabytes + (encoderFrames + encoderFramesPerCore * cores) * frameMegabytes(width, height);
}

uint32_t recordJobs(const ShowOptions& options, std::string* capped) {
    // The processors this process may run on (taskset, a cpuset), not the
    // machine's: more processes than that only take turns.
    unsigned cores = static_cast<unsigned>(usableProcessors());
    uint32_t jobs = options.jobs;
    if (jobs == 0)
        jobs = cores < 6 ? 1 : std::min(8u, cores / 2);
    // Never more processes than cores, nor than the memory holds.
    uint64_t megabytes = availableMemoryMegabytes();
    const int width = recordFrameWidth(options), height = recordFrameHeight(options);
    const uint64_t perProcess = recordShareMegabytes(width, height);
    // The encoder runs beside the processes (a video): its share first.
    const uint64_t encoder = isVideoPath(options.recordPath) ? recordEncoderMegabytes(width, height, cores) : 0;
    const uint64_t room = megabytes > encoder + perProcess ? megabytes - encoder : perProcess;
    uint32_t limit = std::min<uint64_t>(cores, megabytes ? std::max<uint64_t>(1, room / perProcess) : cores);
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
// How long one wait for a share's bytes lasts before the quit flag is looked
// at again.
constexpr int readWaitMs = 250;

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
    uint32_t fps = 0;
    uint64_t first = 0, total = 0; // the frames of the grid recorded
    std::vector<RecordPart> parts;
    std::vector<Share> shares;
    ChildProcess encoder;
    std::filesystem::path partial; // the finished video or folder, before the rename
    std::filesystem::path sound;
    std::filesystem::path video;   // the encoder's video, before the sound is added
    size_t reporter = 0; // the share that writes the run's report
    int width = displayWidth, height = displayHeight; // the frames' size
    size_t frameBytes = static_cast<size_t>(displayWidth) * displayHeight * 4;
    std::vector<uint8_t> frame;
};

// How the run went so far: a failure with its reason, or an interruption.
struct SplitOutcome {
    std::string failure;
    bool interrupted = false;
    bool ok() const { return failure.empty() && !interrupted; }
    std::string why() const { return interrupted ? "the recording was interrupted" : failure; }
};

void removeSplitFiles(SplitState& s, bool everything) {
    std::error_code ec;
    if (s.target.video) {
        std::filesystem::remove(s.sound, ec);
        std::filesystem::remove(s.video, ec);
    }
    if (everything)
        std::filesystem::remove_all(s.partial, ec);
}

void releaseSplit(SplitState& s) {
    releaseChild(s.encoder);
    for (Share& share : s.shares)
        releaseChild(share.child);
}

// Every share and the encoder ended: all asked at once, and what has not
// ended within one grace is killed. The share that writes the report is read
// to its end meanwhile (it writes the report as it stops); the others are
// cut off, so that one stuck in a write sees its pipe close.
void stopShares(SplitState& s) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(childGraceMs * 2);
    auto left = [&] {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
    };
    for (size_t k = 0; k < s.shares.size(); ++k)
        if (s.shares[k].running) {
            if (k != s.reporter)
                closeChildOutput(s.shares[k].child);
            askChildToStop(s.shares[k].child);
        }
    askChildToStop(s.encoder);
    if (s.reporter < s.shares.size() && s.shares[s.reporter].running) {
        Share& r = s.shares[s.reporter];
        char buffer[1 << 16];
        // Bytes of its current frame already taken (a video share).
        size_t at = s.target.video ? r.pending : 0;
        while (left() > 0) {
            int64_t got = readFromChild(r.child, buffer, sizeof buffer, 20);
            if (got < 0)
                break;
            r.tail.append(buffer, static_cast<size_t>(got));
            // Only what follows the last whole frame (or the last dot) is
            // the report.
            if (s.target.video) {
                while (at + r.tail.size() >= s.frameBytes) {
                    r.tail.erase(0, s.frameBytes - at);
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

// Everything ended and removed, with the one line that says why.
void abandonSplit(SplitState& s, const std::string& why) {
    stopShares(s);
    releaseSplit(s);
    removeSplitFiles(s, true);
    std::fprintf(stderr, "zyn: %s; nothing was written to %s\n", why.c_str(), s.target.given.c_str());
}

std::string shareFailure(Share& share) {
    std::string said = childMessage(share.child);
    return "a recording process failed" + (said.empty() ? std::string() : ": " + said);
}

// The shares' parts and the temporary names: for a folder, stretches of one
// cost, each writing its PNGs; for a video, every jobs-th frame each, sent
// raw to this process, which feeds them in order into one encoder, as one
// process would. False, with its line said, when nothing can start.
bool setUpSplit(SplitState& s, const ShowOptions& options, uint32_t jobs) {
    s.target = recordTarget(options.recordPath);
    s.fps = options.fps;
    s.width = recordFrameWidth(options);
    s.height = recordFrameHeight(options);
    s.frameBytes = static_cast<size_t>(s.width) * s.height * 4;
    s.first = firstRecordFrame(options.startMs, s.fps);
    const uint64_t end = firstRecordFrame(showLengthMs, s.fps);
    s.total = end - s.first;
    installQuitSignals();
    removeStalePartials(utf8Of(s.target.base));
    if (s.target.video) {
        for (uint64_t k = 0; k < jobs && s.first + k < end; ++k)
            s.parts.push_back(RecordPart{s.first + k, end});
        s.video = partialName(s.target, ".video.mkv");
        s.sound = partialName(s.target, ".wav");
        s.partial = partialName(s.target, s.target.path.extension().string().c_str());
        s.reporter = 0;
        return true;
    }
    s.parts = planRecordParts(s.first, end, s.fps, jobs);
    s.partial = partialName(s.target, "");
    std::error_code ec;
    std::filesystem::create_directories(s.partial, ec);
    if (ec) {
        std::fprintf(stderr, "zyn: cannot create %s: %s\n", utf8Of(s.partial).c_str(), ec.message().c_str());
        return false;
    }
    s.sound = s.partial / "song.wav";
    // The last stretch runs every frame to the end: its figures are the
    // whole run's.
    s.reporter = s.parts.size() - 1;
    return true;
}

// The one encoder a split video's frames go into, in order.
bool startEncoder(SplitState& s) {
    std::string error;
    if (startChild(s.encoder, encoderCommand(s.fps, s.width, s.height, utf8Of(s.video)), ChildPipe::Input, error))
        return true;
    std::fprintf(stderr, "zyn: cannot start the video encoder (%s); install ffmpeg, or record into a folder\n",
                 error.c_str());
    releaseChild(s.encoder);
    return false;
}

// One process of this program for each part.
void startShares(SplitState& s, const ShowOptions& options, SplitOutcome& run) {
    // Each share's renderer gets its part of the cores, unless told otherwise.
    const size_t n = s.parts.size();
    unsigned cores = static_cast<unsigned>(usableProcessors());
    unsigned threads = std::max<unsigned>(1, (cores + n - 1) / std::max<size_t>(1, n));
    setChildEnvironmentDefault("LP_NUM_THREADS", std::to_string(threads));
    std::string error;
    const std::string self = ownProgramPath(error);
    if (self.empty()) {
        run.failure = "cannot find the program's own file: " + error;
        return;
    }
    for (size_t k = 0; k < n; ++k) {
        Share share;
        share.part = s.parts[k];
        std::vector<std::string> args = {self,
                                         "--record-part",
                                         std::to_string(share.part.first),
                                         std::to_string(share.part.end),
                                         "--fps",
                                         std::to_string(s.fps),
                                         "--start",
                                         std::to_string(options.startMs),
                                         "--record",
                                         utf8Of(s.target.video ? s.target.path : s.partial)};
        if (s.target.video) {
            args.insert(args.end(), {"--record-stride", std::to_string(n)});
            share.frames = (share.part.end - share.part.first + n - 1) / n;
        } else {
            share.frames = share.part.end - share.part.first;
        }
        if (options.glEs)
            args.insert(args.end(), {"--gl", "es"});
        if (options.frameWidth > 0)
            args.insert(args.end(), {"--size", std::to_string(s.width) + "x" + std::to_string(s.height)});
        if (k == 0)
            args.insert(args.end(), {"--record-sound", utf8Of(s.sound)});
        if (k == s.reporter && !options.reportPath.empty())
            args.insert(args.end(), {"--report", "-"});
        s.shares.push_back(share);
        if (!startChild(s.shares.back().child, args, ChildPipe::Output, error)) {
            run.failure = "cannot start a recording process (" + error + ")";
            return;
        }
        s.shares.back().running = true;
    }
}

// A video: frame i comes from share (i - first) % jobs; each is read whole,
// in order, and passed on to the encoder.
void passFramesOn(SplitState& s, RecordProgress& progress, SplitOutcome& run) {
    s.frame.resize(s.frameBytes);
    for (uint64_t i = 0; i < s.total && run.ok(); ++i) {
        Share& share = s.shares[i % s.shares.size()];
        size_t got = 0;
        while (got < s.frameBytes) {
            if (quitSignalPending()) {
                run.interrupted = true;
                break;
            }
            int64_t n = readFromChild(share.child, s.frame.data() + got, s.frameBytes - got, readWaitMs);
            if (n < 0) {
                run.failure = shareFailure(share);
                break;
            }
            got += static_cast<size_t>(n);
        }
        if (got < s.frameBytes) {
            share.pending = got;
            return;
        }
        ++share.written;
        if (!writeToChild(s.encoder, s.frame.data(), s.frameBytes)) {
            if (s.encoder.interrupted || quitSignalPending())
                run.interrupted = true;
            else if (s.encoder.stalled)
                run.failure = "the video encoder stopped: it took nothing for " + std::to_string(childStallSeconds) + " s";
            else
                run.failure = "the video encoder stopped" +
                              (childMessage(s.encoder).empty() ? "" : ": " + childMessage(s.encoder));
            return;
        }
        printRecordProgress(progress, i + 1, s.total, false);
    }
}

// A folder: every share writes its own PNGs and one byte a frame to this
// process; the progress line adds them up.
void countFrames(SplitState& s, RecordProgress& progress, SplitOutcome& run) {
    char buffer[4096];
    std::vector<ChildProcess*> children;
    std::vector<size_t> owners;
    std::vector<bool> ready;
    while (run.ok()) {
        children.clear();
        owners.clear();
        for (size_t k = 0; k < s.shares.size(); ++k)
            if (s.shares[k].running && s.shares[k].written < s.shares[k].frames) {
                children.push_back(&s.shares[k].child);
                owners.push_back(k);
            }
        if (children.empty())
            return;
        waitForChildren(children, readWaitMs, ready);
        if (quitSignalPending()) {
            run.interrupted = true;
            return;
        }
        for (size_t f = 0; f < children.size(); ++f) {
            if (!ready[f])
                continue;
            Share& share = s.shares[owners[f]];
            size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, share.frames - share.written));
            int64_t got = readFromChild(share.child, buffer, want, 0);
            if (got > 0)
                share.written += static_cast<uint64_t>(got);
            else if (got < 0)
                run.failure = shareFailure(share);
        }
        uint64_t done = 0;
        for (const Share& share : s.shares)
            done += share.written;
        printRecordProgress(progress, done, s.total, false);
    }
}

// What each share sends after its frames (the report), to its end, then
// its exit status.
void readTails(SplitState& s, SplitOutcome& run) {
    char buffer[4096];
    for (size_t k = 0; k < s.shares.size() && run.ok(); ++k) {
        Share& share = s.shares[k];
        for (;;) {
            if (quitSignalPending()) {
                run.interrupted = true;
                return;
            }
            int64_t got = readFromChild(share.child, buffer, sizeof buffer, readWaitMs);
            if (got < 0)
                break;
            share.tail.append(buffer, static_cast<size_t>(got));
        }
        int status = finishChild(share.child);
        share.running = false;
        if (share.child.interrupted || quitSignalPending())
            run.interrupted = true;
        else if (status != 0)
            run.failure = shareFailure(share);
    }
}

// The video closed and its sound added, as one process does it.
void closeVideo(SplitState& s, SplitOutcome& run) {
    if (finishChild(s.encoder) != 0) {
        std::string said = childMessage(s.encoder);
        if (s.encoder.interrupted)
            run.interrupted = true;
        else
            run.failure = "the video encoder failed" + (said.empty() ? "" : ": " + said);
        return;
    }
    std::string error;
    bool stopped = false;
    if (runProgram(muxCommand(s.target, utf8Of(s.video), utf8Of(s.sound), utf8Of(s.partial)), error, &stopped) != 0) {
        if (stopped)
            run.interrupted = true;
        else
            run.failure = "the video encoder could not add the sound" + (error.empty() ? "" : ": " + error);
    }
}

// The report goes out as one process would write it: after the run,
// whatever became of the recording, and interrupted or not. The share that
// wrote it saw only its own frames: a run stopped afterwards (a signal while
// the video closes, a failed encoder or mux) ends as this process saw it.
bool writeSplitReport(const SplitState& s, const ShowOptions& options, const SplitOutcome& run) {
    std::string text = s.reporter < s.shares.size() ? s.shares[s.reporter].tail : std::string();
    if (options.reportPath.empty() || (text.empty() && run.ok()))
        return true;
    const EndReason reason = run.interrupted ? EndReason::Signal : EndReason::Failure;
    if (text.empty()) {
        // No share got as far as its report (the encoder or a share failed
        // first): this process's own, with nothing measured, says how it ended.
        noteEndReason(reason);
        text = reportJson("record");
    } else if (!run.ok()) {
        text = withEndReason(text, reason);
    }
    std::string error;
    if (writeReport(options.reportPath, text, error))
        return true;
    std::fprintf(stderr, "zyn: %s\n", error.c_str());
    return false;
}
} // namespace

namespace {
int recordSplit(SplitState& s, const ShowOptions& options, uint32_t jobs);
} // namespace

int runSplitRecording(const ShowOptions& options, uint32_t jobs) {
    SplitState s;
    try {
        return recordSplit(s, options, jobs);
    } catch (...) {
        // No memory left here (main says so and writes the report): the
        // shares and the encoder end, and nothing of the run stays behind.
        stopShares(s);
        releaseSplit(s);
        removeSplitFiles(s, true);
        throw;
    }
}

namespace {
int recordSplit(SplitState& s, const ShowOptions& options, uint32_t jobs) {
    SplitOutcome run;
    if (!setUpSplit(s, options, jobs) || (s.target.video && !startEncoder(s))) {
        run.failure = "the recording did not start";
        run.interrupted = quitSignalPending();
        writeSplitReport(s, options, run);
        return 1;
    }
    RecordProgress progress;
    progress.tty = stderrIsTerminal();
    startShares(s, options, run);
    if (run.ok()) {
        if (s.target.video)
            passFramesOn(s, progress, run);
        else
            countFrames(s, progress, run);
        readTails(s, run);
        if (progress.lastPrint >= 0 && progress.tty)
            std::fputc('\n', stderr);
    }
    if (run.ok() && s.target.video)
        closeVideo(s, run);
    if (run.ok() && !s.target.video) {
        const std::string problem = folderRecordingProblem(s.partial, s.total);
        if (!problem.empty())
            run.failure = "the recording is not whole: " + problem;
    }
    std::string error;
    if (run.ok() && !placeRecording(s.target, s.partial, error))
        run.failure = error.empty() ? "the recording could not be put in its place" : error;
    if (!run.ok()) {
        abandonSplit(s, run.why());
        writeSplitReport(s, options, run);
        return 1;
    }
    printRecordProgress(progress, s.total, s.total, true);
    removeSplitFiles(s, false);
    releaseSplit(s);
    return writeSplitReport(s, options, run) ? 0 : 1;
}
} // namespace
