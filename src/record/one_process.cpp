// One process of an off-line run: a whole recording, one share of a split
// recording, or shots.
//
//  - the audio clock
//  - output targets: a video through ffmpeg, or a folder
//  - the run: start-up, frames, read-back, the terminal progress line
#include "record/one_process.h"

#include "record/targets.h"

#include "core/state.h"

#include "core/window.h"
#include "fixedgl/gl.h"
#include "music/audio_output.h"
#include "platform/audio/audio.h"
#include "platform/child_process/child_process.h"
#include "platform/clock/clock.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/media_files/media_files.h"
#include "platform/output_file/output_file.h"
#include "scenes/scene_kit.h"
#include "show/report.h"
#include "show/startup.h"
#include "show/timeline.h"
#include "show/test_hooks.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
// GL 3.0's switch that drops every primitive before rasterisation; the show's
// OpenGL 1.1 scenes never touch it, so it is invisible to them.
constexpr GLenum rasterizerDiscard = 0x8C89;
} // namespace


namespace {
// ---- the audio clock ---------------------------------------

struct RecordState {
    WavWriter wav;
    ChildProcess encoder;
    RecordTarget target;
    bool toVideo = false;
    bool rawOut = false; // a share of a split video: raw frames on stdout
    bool failed = false;
    std::string failure;
    fs::path partial;     // what is being written, under a temporary name
    fs::path partialWav;  // the sound, beside it until the mux
    fs::path partialVideo;
    fs::path frameFolder; // where PNG frames go
    uint64_t audioBase = 0;   // the sound's frame at the first recorded frame
    uint64_t audioFrames = 0; // frames of sound written since then
    uint64_t skipped = 0;     // frames dropped before audioBase
    uint64_t played = 0;      // the capture device's position
    std::vector<uint8_t> bottomUp;
    std::vector<uint8_t> topDown;
};
RecordState rec;

// Every frame the capture device plays comes here, in order; what lies
// before the first recorded frame (--start) is sequenced but not written.
void audioToSink(const int16_t* stereo, uint32_t frames, void*) {
    if (rec.skipped < rec.audioBase) {
        uint64_t drop = std::min<uint64_t>(frames, rec.audioBase - rec.skipped);
        rec.skipped += drop;
        stereo += 2 * drop;
        frames -= static_cast<uint32_t>(drop);
    }
    // A recording that begins in the middle of the song (--start) fades in
    // over its first 5 ms, as the show's own start there does.
    if (rec.audioBase > 0 && rec.audioFrames < fadeInFramesFor(recordAudioRate)) {
        const uint32_t length = fadeInFramesFor(recordAudioRate);
        const uint32_t count = std::min<uint32_t>(frames, static_cast<uint32_t>(length - rec.audioFrames));
        std::vector<int16_t> faded(stereo, stereo + 2 * static_cast<size_t>(count));
        fadeIn(faded.data(), count, rec.audioFrames, length);
        writeWavFrames(rec.wav, faded.data(), count);
        rec.audioFrames += count;
        stereo += 2 * static_cast<size_t>(count);
        frames -= count;
    }
    writeWavFrames(rec.wav, stereo, frames);
    rec.audioFrames += frames;
}

// Plays the sound up to toFrame, counted from the show's start, in steps the
// ring can hold (the device re-mixes each block only after leaving it).
void advanceAudio(uint64_t toFrame) {
    const uint64_t step = 22050;
    while (rec.played < toFrame) {
        rec.played = std::min(toFrame, rec.played + step);
        setCaptureAudioPosition(rec.played);
        audioStep();
    }
}

// ---- output targets ----------------------------------------------------------------

const char* interrupted = "the recording was interrupted";

void fail(const std::string& why) {
    if (!rec.failed)
        rec.failure = why;
    rec.failed = true;
}

// Why the encoder took no more: a signal, its own last words, or silence.
void encoderFailed(const char* what) {
    if (rec.encoder.interrupted || quitSignalPending()) {
        fail(interrupted);
        return;
    }
    std::string said = rec.encoder.stalled ? "it took nothing for " + std::to_string(childStallSeconds) + " s"
                                           : childMessage(rec.encoder);
    fail(std::string(what) + (said.empty() ? "" : ": " + said));
}

bool openTarget(const std::string& given, uint32_t fps) {
    rec.target = recordTarget(given);
    rec.toVideo = rec.target.video;
    removeStalePartials(utf8Of(rec.target.base));
    std::error_code ec;
    if (rec.toVideo) {
        rec.partialVideo = partialName(rec.target, ".video.mkv");
        rec.partialWav = partialName(rec.target, ".wav");
        rec.partial = partialName(rec.target, utf8Of(rec.target.path.extension()).c_str());
        std::string error;
        if (!startChild(rec.encoder, encoderCommand(fps, frameSize().width, frameSize().height, utf8Of(rec.partialVideo)), ChildPipe::Input, error)) {
            fail("cannot start the video encoder (" + error + "); install ffmpeg, or record into a folder");
            return false;
        }
    } else {
        rec.partial = partialName(rec.target, "");
        fs::create_directories(rec.partial, ec);
        if (ec) {
            fail("cannot create " + utf8Of(rec.partial) + ": " + ec.message());
            return false;
        }
        rec.partialWav = rec.partial / "song.wav";
        rec.frameFolder = rec.partial;
    }
    if (!openWav(rec.wav, utf8Of(rec.partialWav), recordAudioRate)) {
        fail(cannotWrite(utf8Of(rec.partialWav), errno));
        return false;
    }
    return true;
}

// One process's share of a split recording: the recording named the files
// and removes them when anything fails. A video share sends its raw frames
// to the recording, which feeds them in order into its one encoder.
bool openPartTarget(const ShowOptions& options) {
    rec.rawOut = options.partStride > 0;
    if (!rec.rawOut)
        rec.frameFolder = pathOf(options.recordPath);
    if (!options.partSound.empty() && !openWav(rec.wav, options.partSound, recordAudioRate)) {
        fail(cannotWrite(options.partSound, errno));
        return false;
    }
    return true;
}

// A video share's frames leave through a writer thread with a few frames
// of room: the recording takes them in order, one share after another, and
// without the room a share would wait for its turn before drawing on.
struct FrameQueue {
    static constexpr size_t slots = 4;
    std::vector<uint8_t> frames[slots];
    size_t head = 0, count = 0; // the oldest frame waiting, and how many wait
    bool closed = false;
    bool failed = false;
    std::mutex lock;
    std::condition_variable changed;
    std::thread writer;
};
FrameQueue queue;

bool writeToRecording(const void* data, size_t bytes);

void sendQueuedFrames() {
    std::unique_lock<std::mutex> hold(queue.lock);
    for (;;) {
        queue.changed.wait(hold, [] { return queue.count > 0 || queue.closed; });
        if (queue.count == 0)
            return;
        std::vector<uint8_t>& frame = queue.frames[queue.head];
        hold.unlock();
        bool ok = writeToRecording(frame.data(), frame.size());
        hold.lock();
        queue.head = (queue.head + 1) % FrameQueue::slots;
        --queue.count;
        if (!ok)
            queue.failed = true, queue.closed = true, queue.count = 0;
        queue.changed.notify_all();
    }
}

// False when the recording has gone.
bool queueFrame(const std::vector<uint8_t>& frame) {
    std::unique_lock<std::mutex> hold(queue.lock);
    if (!queue.writer.joinable())
        queue.writer = std::thread(sendQueuedFrames);
    queue.changed.wait(hold, [] { return queue.count < FrameQueue::slots || queue.failed; });
    if (queue.failed)
        return false;
    std::vector<uint8_t>& slot = queue.frames[(queue.head + queue.count) % FrameQueue::slots];
    slot.assign(frame.begin(), frame.end());
    ++queue.count;
    queue.changed.notify_all();
    return true;
}

// Sends what waits and ends the writer; false when anything was lost.
bool drainFrames() {
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        queue.closed = true;
        queue.changed.notify_all();
    }
    if (queue.writer.joinable())
        queue.writer.join();
    return !queue.failed;
}

bool finishPartTarget(const ShowOptions& options) {
    if (rec.rawOut && !drainFrames())
        fail(interrupted);
    if (rec.wav.file && !closeWav(rec.wav))
        fail(cannotWrite(options.partSound, errno));
    return !rec.failed;
}

// Writes all of it to standard output, the recording's pipe.
bool writeToRecording(const void* data, size_t bytes) {
    static OutputFile standardOutput{1, "-", ""};
    return writeOutput(standardOutput, data, bytes);
}

void writeFrame(uint64_t index) {
    if (rec.failed)
        return;
    if (rec.rawOut) {
        // When the recording has gone, there is no one to draw for.
        if (!queueFrame(rec.topDown))
            fail(interrupted);
        return;
    }
    if (rec.toVideo) {
        if (!writeToChild(rec.encoder, rec.topDown.data(), rec.topDown.size()))
            encoderFailed("the video encoder stopped");
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05llu.png", static_cast<unsigned long long>(index));
    const std::string path = utf8Of(rec.frameFolder / name);
    if (!writePngFile(path, rec.topDown.data(), frameSize().width, frameSize().height))
        fail(*pngError() ? "cannot write " + path + ": " + pngError() : cannotWrite(path, errno));
}

void removePartials() {
    std::error_code ec;
    for (const fs::path& p : {rec.partial, rec.partialWav, rec.partialVideo})
        if (!p.empty())
            fs::remove_all(p, ec);
}

bool finishTarget(uint64_t frames) {
    if (!closeWav(rec.wav))
        fail(cannotWrite(utf8Of(rec.partialWav), errno));
    if (rec.toVideo) {
        if (rec.failed)
            stopChild(rec.encoder);
        else if (finishChild(rec.encoder) != 0)
            encoderFailed("the video encoder failed");
        if (!rec.failed) {
            std::string error;
            bool stopped = false;
            if (runProgram(muxCommand(rec.target, utf8Of(rec.partialVideo), utf8Of(rec.partialWav),
                                      utf8Of(rec.partial)),
                           error, &stopped) != 0)
                fail(stopped ? interrupted
                             : "the video encoder could not add the sound" + (error.empty() ? "" : ": " + error));
        }
        releaseChild(rec.encoder);
    }
    std::string error;
    if (!rec.failed && !rec.toVideo) {
        const std::string problem = folderRecordingProblem(rec.partial, frames);
        if (!problem.empty())
            fail("the recording is not whole: " + problem);
    }
    if (!rec.failed && !placeRecording(rec.target, rec.partial, error))
        fail(error);
    if (rec.toVideo) {
        std::error_code ec;
        fs::remove(rec.partialVideo, ec);
        fs::remove(rec.partialWav, ec);
    }
    if (rec.failed)
        removePartials();
    return !rec.failed;
}

// A shot into its file, or into the device or FIFO it names.
bool writeShot(const std::string& given, std::string& error) {
    OutputFile out;
    if (!openOutput(resolveOutput(given), out, error))
        return false;
    FILE* file = outputStream(out);
    bool ok = file && writePng(file, rec.topDown.data(), frameSize().width, frameSize().height);
    int err = errno;
    if (file && std::fclose(file) != 0 && ok)
        ok = false, err = errno;
    if (!ok) {
        error = *pngError() ? "cannot write " + given + ": " + pngError() : cannotWrite(given, err);
        abandonOutput(out);
        return false;
    }
    return commitOutput(out, error);
}

// The frame buffer, read back and turned right way up: the whole frame, the
// picture and its bars (the read's place is the picture's, so the frame
// starts below and left of it).
void grabFrame() {
    const FrameSize f = frameSize();
    rec.bottomUp.resize(static_cast<size_t>(f.width) * f.height * 4);
    rec.topDown.resize(rec.bottomUp.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(-f.pictureX, -f.pictureY, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, rec.bottomUp.data());
    const size_t row = static_cast<size_t>(f.width) * 4;
    for (int y = 0; y < f.height; ++y)
        std::memcpy(&rec.topDown[y * row], &rec.bottomUp[(f.height - 1 - y) * row], row);
    for (size_t i = 3; i < rec.topDown.size(); i += 4)
        rec.topDown[i] = 255; // the picture as the display shows it, whatever the alpha
}

// The shot of a --shot run: the PNG file, written under a partial name, or
// into the device or FIFO it names. A signal before it is written leaves no
// file.
bool writeShotPng(size_t, uint32_t, const uint8_t*, void* user) {
    const std::string& path = *static_cast<const std::string*>(user);
    if (quitSignalPending())
        return false;
    std::string error;
    if (!writeShot(path, error)) {
        std::fprintf(stderr, "zyn: %s\n", error.c_str());
        return false;
    }
    return true;
}

// ---- the run ---------------------------------------------------------------------------

// The frames of a recording, or of one share of a split one, from grid frame
// first to the end of the show, into the open target; false with the reason
// on stderr.
bool recordFrames(const ShowOptions& options, uint64_t first) {
    const uint32_t fps = options.fps;
    // The last frame of a recording is the last one before the end of the show.
    const uint64_t recordEnd = firstRecordFrame(showLengthMs, fps);
    uint64_t end = recordEnd;
    // A share of a split recording runs the frames before its own without
    // rasterising them, as a shot does, and writes its own.
    uint64_t writeFrom = first;
    if (options.part) {
        writeFrom = std::max(first, options.partFirst);
        end = std::min(end, options.partEnd);
    }
    const uint32_t origin = showClock().musicStart;
    // The sound before the first frame is sequenced but not written.
    RecordProgress progress;
    progress.tty = stderrIsTerminal();
    uint64_t framesWritten = 0;
    // ZYN_NO_MEMORY_AT_FRAME=N: frame N's allocation fails, as it would
    // under a memory limit (a check for tests: the run must end with its
    // line, its report and no partials).
    const char* noMemoryAt = std::getenv("ZYN_NO_MEMORY_AT_FRAME");
    const uint64_t failingFrame = noMemoryAt ? std::strtoull(noMemoryAt, nullptr, 10) : UINT64_MAX;
    for (uint64_t i = first; i < end && !runEnd().loopDone && !rec.failed; ++i) {
        if (i - first == failingFrame)
            throw std::bad_alloc();
        useVirtualClock(origin + recordFrameTime(i, fps));
        // The sound that a real run has played by the time of this frame, so
        // that the heard row and order are the real ones.
        advanceAudio(i * recordAudioRate / fps);
        // A share of a split video draws every stride-th frame from its
        // first; the other shares draw those between.
        bool skipPixels = i < writeFrom || (options.partStride > 0 && (i - writeFrom) % options.partStride != 0);
        if (skipPixels)
            glEnable(rasterizerDiscard); // drops primitives and clears alike
        runFrame();
        if (skipPixels)
            glDisable(rasterizerDiscard);
        if (options.part && !skipPixels) {
            grabFrame();
            writeFrame(i - first);
            // One byte a frame tells the recording how far this share is.
            if (!rec.rawOut && !writeToRecording(".", 1))
                fail(interrupted);
        } else if (!options.part) {
            grabFrame();
            writeFrame(i - first);
            ++framesWritten;
            printRecordProgress(progress, framesWritten, end - first, false);
        }
    }
    if (options.part) {
        if (!rec.failed && !runEnd().loopDone && rec.wav.file)
            advanceAudio(recordEnd * recordAudioRate / fps); // the sound to the recording's end
        if (runEnd().loopDone && runEnd().reason != EndReason::End)
            fail(interrupted);
        // The recording prints one line for the whole; a share speaks only
        // of a failure of its own.
        if (!finishPartTarget(options) && rec.failure != interrupted)
            std::fprintf(stderr, "zyn: %s\n", rec.failure.c_str());
        return !rec.failed;
    }
    if (!rec.failed && !runEnd().loopDone)
        advanceAudio(end * recordAudioRate / fps);
    printRecordProgress(progress, framesWritten, end - first, true); // short when interrupted
    if ((runEnd().loopDone && runEnd().reason != EndReason::End) || quitSignalPending())
        fail(interrupted);
    if (!finishTarget(end - first)) {
        std::fprintf(stderr, "zyn: %s; nothing was written to %s\n", rec.failure.c_str(),
                     options.recordPath.c_str());
        return false;
    }
    return true;
}

} // namespace

// ---- shots -----------------------------------------------------------------------------

bool runShots(const uint32_t* times, size_t count, uint64_t first, uint32_t fps, ShotSink sink, void* user) {
    const uint32_t origin = showClock().musicStart;
    const bool drawAll = std::getenv("ZYN_SHOT_DRAW_ALL") != nullptr;
    size_t next = 0;
    for (uint64_t i = first; next < count && !runEnd().loopDone; ++i) {
        uint32_t t = recordFrameTime(i, fps);
        const bool shot = t >= times[next];
        if (shot && next + 1 < count && t != times[next])
            return false; // an earlier shot off the grid would add a frame to the later ones
        if (shot)
            t = times[next];
        useVirtualClock(origin + t);
        // The sound that a real run has played by the time of this frame, so
        // that the heard row and order are the real ones.
        advanceAudio(i * recordAudioRate / fps);
        const bool skipPixels = !shot && !drawAll;
        if (skipPixels)
            glEnable(rasterizerDiscard); // drops primitives and clears alike
        runFrame();
        if (skipPixels)
            glDisable(rasterizerDiscard);
        if (shot) {
            grabFrame();
            if (!sink(next, t, rec.topDown.data(), user))
                return false;
            ++next;
        }
    }
    return next == count;
}

// ---- the run ---------------------------------------------------------------------------

namespace {
// A run that cannot go on (no memory: main says so and writes the report)
// leaves none of its hidden files behind: the encoder is ended and the
// partials go at once, not only when the next run to the same name finds
// them.
void abandonRecording() {
    if (rec.wav.file) {
        std::fclose(rec.wav.file);
        rec.wav.file = nullptr;
    }
    if (rec.encoder.pid > 0)
        stopChild(rec.encoder);
    releaseChild(rec.encoder);
    removePartials();
}

int recordInOneProcess(const ShowOptions& given);
} // namespace

int runOneProcess(const ShowOptions& given) {
    try {
        return recordInOneProcess(given);
    } catch (...) {
        abandonRecording();
        throw;
    }
}

namespace {
int recordInOneProcess(const ShowOptions& given) {
    ShowOptions options = given;
    options.headless = true;
    // ZYN_SHOT_DISPLAY=window or fullscreen draws a --shot in the real window
    // and reads it back from there, as a check that a window's frame (its
    // target, or its back buffer where the OpenGL has no framebuffer objects)
    // is the shot's.
    const char* shotDisplay = std::getenv("ZYN_SHOT_DISPLAY");
    if (options.shot && shotDisplay && (!std::strcmp(shotDisplay, "window") || !std::strcmp(shotDisplay, "fullscreen"))) {
        options.headless = false;
        options.window = !std::strcmp(shotDisplay, "window");
    }
    options.vsync = VsyncChoice::Off;
    const uint32_t fps = options.fps;
    const uint64_t first = firstRecordFrame(options.startMs, fps);
    rec.audioBase = first * recordAudioRate / fps;
    setOfflineAudioSink(audioToSink, nullptr);
    if (!startShow(options)) {
        writeFailedRunReport(options.reportPath, "record");
        return 1;
    }

    // ZYN_DRAW_HIDDEN_ROWS=1 draws the rows the letterbox bars cover, as a
    // check that skipping them changes nothing.
    if (std::getenv("ZYN_DRAW_HIDDEN_ROWS"))
        setSceneSkipsHiddenRows(false);
    int status = 0;
    if (options.shot) {
        // The sound is sequenced but written nowhere: the sink has no file.
        if (!runShots(&options.shotMs, 1, first, fps, writeShotPng, &options.shotPath)) {
            if (runEnd().loopDone || quitSignalPending())
                std::fprintf(stderr, "zyn: the shot was interrupted; nothing was written to %s\n",
                             options.shotPath.c_str());
            status = 1;
        }
    } else if (options.part ? !openPartTarget(options) : !openTarget(options.recordPath, fps)) {
        std::fprintf(stderr, "zyn: %s\n", rec.failure.c_str());
        releaseChild(rec.encoder);
        removePartials();
        releaseDisplay();
        writeFailedRunReport(options.reportPath, "record");
        return 1;
    } else if (!recordFrames(options, first)) {
        status = 1;
    }
    closeAudioOutput();
    releaseDisplay();
    if (status != 0) {
        writeFailedRunReport(options.reportPath, "record");
        return status;
    }
    // A recording ends before the timeline's last frame; uninterrupted and
    // whole, it has run to the end.
    noteEndReason(EndReason::End);
    return writeRunReport(options.reportPath, "record") ? 0 : 1;
}
} // namespace
