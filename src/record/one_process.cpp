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
#include "music/audio_output.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/media_files.h"
#include "scenes/scene_kit.h"
#include "show/report.h"
#include "show/startup.h"
#include "show/timeline.h"

#include <GL/gl.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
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
    bool toVideo = false;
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

void fail(const std::string& why) {
    if (!rec.failed)
        rec.failure = why;
    rec.failed = true;
}

// The video encoder: raw RGBA frames on its stdin, H.264 (good quality,
// yuv420p) into output, no sound.
std::vector<std::string> encoderCommand(uint32_t fps, const std::string& output) {
    return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pixel_format", "rgba",
            "-video_size", "800x600", "-framerate", std::to_string(fps), "-i", "pipe:0", "-c:v", "libx264",
            "-preset", "fast", "-crf", "16", "-pix_fmt", "yuv420p", output};
}

bool openTarget(const std::string& target, uint32_t fps) {
    fs::path path = recordTargetPath(target);
    rec.toVideo = isVideoPath(target);
    std::error_code ec;
    if (rec.toVideo) {
        rec.partialVideo = partialName(path, ".video.mkv");
        rec.partialWav = partialName(path, ".wav");
        rec.partial = partialName(path, path.extension().string().c_str());
        std::string error;
        if (!startChild(rec.encoder, encoderCommand(fps, rec.partialVideo.string()), true, error)) {
            fail("cannot start the video encoder (" + error + "); install ffmpeg, or record into a folder");
            return false;
        }
    } else {
        if (fs::exists(path, ec) && !(fs::is_directory(path, ec) && fs::is_empty(path, ec))) {
            fail(target + " exists and is not an empty folder");
            return false;
        }
        rec.partial = partialName(path, "");
        fs::create_directories(rec.partial, ec);
        if (ec) {
            fail("cannot create " + rec.partial.string() + ": " + ec.message());
            return false;
        }
        rec.partialWav = rec.partial / "song.wav";
        rec.frameFolder = rec.partial;
    }
    if (!openWav(rec.wav, rec.partialWav.string(), recordAudioRate)) {
        fail("cannot write " + rec.partialWav.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// One process's share of a split recording: the recording named the files
// and removes them when anything fails.
bool openPartTarget(const ShowOptions& options) {
    rec.toVideo = isVideoPath(options.recordPath);
    if (rec.toVideo) {
        std::string error;
        if (!startChild(rec.encoder, encoderCommand(options.fps, options.recordPath), true, error)) {
            fail("cannot start the video encoder (" + error + ")");
            return false;
        }
    } else {
        rec.frameFolder = options.recordPath;
    }
    if (!options.partSound.empty() && !openWav(rec.wav, options.partSound, recordAudioRate)) {
        fail("cannot write " + options.partSound + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool finishPartTarget(const ShowOptions& options) {
    if (rec.wav.file && !closeWav(rec.wav))
        fail("cannot write " + options.partSound + " (is the disk full?)");
    if (rec.toVideo && finishChild(rec.encoder) != 0)
        fail("the video encoder failed");
    return !rec.failed;
}

void writeFrame(uint64_t index) {
    if (rec.failed)
        return;
    if (rec.toVideo) {
        if (!writeToChild(rec.encoder, rec.topDown.data(), rec.topDown.size()))
            fail("the video encoder stopped (is the disk full?)");
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05llu.png", static_cast<unsigned long long>(index));
    if (!writePngFile((rec.frameFolder / name).string(), rec.topDown.data(), displayWidth, displayHeight))
        fail("cannot write " + (rec.frameFolder / name).string() + " (is the disk full?)");
}

void removePartials() {
    std::error_code ec;
    for (const fs::path& p : {rec.partial, rec.partialWav, rec.partialVideo})
        if (!p.empty())
            fs::remove_all(p, ec);
}

bool finishTarget(const std::string& target) {
    if (!closeWav(rec.wav))
        fail("cannot write " + rec.partialWav.string() + " (is the disk full?)");
    if (rec.toVideo) {
        if (finishChild(rec.encoder) != 0)
            fail("the video encoder failed");
        if (!rec.failed) {
            std::string error;
            std::vector<std::string> mux = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                            "-i", rec.partialVideo.string(), "-i", rec.partialWav.string(),
                                            "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a",
                                            "256k"};
            if (endsWith(target, ".mp4")) {
                mux.push_back("-movflags");
                mux.push_back("+faststart");
            }
            mux.push_back(rec.partial.string());
            if (runProgram(mux, true, error) != 0)
                fail("the video encoder could not add the sound" + (error.empty() ? "" : " (" + error + ")"));
        }
    }
    std::error_code ec;
    if (!rec.failed) {
        if (!rec.toVideo)
            fs::remove(target, ec); // an empty folder of that name makes way
        fs::rename(rec.partial, target, ec);
        if (ec)
            fail("cannot rename " + rec.partial.string() + " to " + target + ": " + ec.message());
    }
    if (rec.toVideo) {
        fs::remove(rec.partialVideo, ec);
        fs::remove(rec.partialWav, ec);
    }
    if (rec.failed)
        removePartials();
    return !rec.failed;
}

// The frame buffer, read back and turned right way up.
void grabFrame() {
    rec.bottomUp.resize(static_cast<size_t>(displayWidth) * displayHeight * 4);
    rec.topDown.resize(rec.bottomUp.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, displayWidth, displayHeight, GL_RGBA, GL_UNSIGNED_BYTE, rec.bottomUp.data());
    const size_t row = static_cast<size_t>(displayWidth) * 4;
    for (int y = 0; y < displayHeight; ++y)
        std::memcpy(&rec.topDown[y * row], &rec.bottomUp[(displayHeight - 1 - y) * row], row);
    for (size_t i = 3; i < rec.topDown.size(); i += 4)
        rec.topDown[i] = 255; // the picture as the display shows it, whatever the alpha
}

// The shot of a --shot run: the PNG file, written under a temporary name.
bool writeShotPng(size_t, uint32_t, const uint8_t* rgba, void* user) {
    const std::string& path = *static_cast<const std::string*>(user);
    std::string partial = path + ".partial";
    if (!writePngFile(partial, rgba, displayWidth, displayHeight) || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "zyn: cannot write %s\n", path.c_str());
        std::remove(partial.c_str());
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
    const uint32_t origin = musicStartTime;
    // The sound before the first frame is sequenced but not written.
    RecordProgress progress;
    progress.tty = isatty(2) != 0;
    uint64_t framesWritten = 0;
    for (uint64_t i = first; i < end && !loopDone && !rec.failed; ++i) {
        useVirtualClock(origin + recordFrameTime(i, fps));
        // The sound that a real run has played by the time of this frame, so
        // that the heard row and order are the real ones.
        advanceAudio(i * recordAudioRate / fps);
        bool skipPixels = i < writeFrom;
        if (skipPixels)
            glEnable(rasterizerDiscard); // drops primitives and clears alike
        runFrame();
        if (skipPixels)
            glDisable(rasterizerDiscard);
        if (options.part && i >= writeFrom) {
            grabFrame();
            writeFrame(i - first);
            // One byte a frame tells the recording how far this share is;
            // when the recording has gone, there is no one to draw for.
            if (write(1, ".", 1) < 0 && errno == EPIPE)
                fail("interrupted");
        } else if (!options.part) {
            grabFrame();
            writeFrame(i - first);
            ++framesWritten;
            printRecordProgress(progress, framesWritten, end - first, false);
        }
    }
    if (options.part) {
        if (!rec.failed && !loopDone && rec.wav.file)
            advanceAudio(recordEnd * recordAudioRate / fps); // the sound to the recording's end
        if (loopDone && endReason != EndReason::End)
            fail("interrupted");
        // The recording prints one line for the whole; a share speaks only
        // of a failure of its own.
        if (!finishPartTarget(options) && rec.failure != "interrupted")
            std::fprintf(stderr, "zyn: %s\n", rec.failure.c_str());
        return !rec.failed;
    }
    if (!rec.failed && !loopDone)
        advanceAudio(end * recordAudioRate / fps);
    printRecordProgress(progress, framesWritten, end - first, true); // short when interrupted
    if (loopDone && endReason != EndReason::End)
        fail("the recording was interrupted");
    if (!finishTarget(options.recordPath)) {
        std::fprintf(stderr, "zyn: %s; nothing was written to %s\n", rec.failure.c_str(),
                     options.recordPath.c_str());
        return false;
    }
    return true;
}

} // namespace

// ---- shots -----------------------------------------------------------------------------

bool runShots(const uint32_t* times, size_t count, uint64_t first, uint32_t fps, ShotSink sink, void* user) {
    const uint32_t origin = musicStartTime;
    const bool drawAll = std::getenv("ZYN_SHOT_DRAW_ALL") != nullptr;
    size_t next = 0;
    for (uint64_t i = first; next < count && !loopDone; ++i) {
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

int runOneProcess(int argc, char** argv, const ShowOptions& given) {
    ShowOptions options = given;
    options.headless = true;
    options.vsync = VsyncChoice::Off;
    if (!reportPathUsable(options.reportPath))
        return 1;
    const uint32_t fps = options.fps;
    const uint64_t first = firstRecordFrame(options.startMs, fps);
    rec.audioBase = first * recordAudioRate / fps;
    offlineAudioSink = audioToSink;
    readCommandLine(argc, argv);
    if (!startShow(options))
        return 1;

    // ZYN_DRAW_HIDDEN_ROWS=1 draws the rows the letterbox bars cover, as a
    // check that skipping them changes nothing.
    if (std::getenv("ZYN_DRAW_HIDDEN_ROWS"))
        sceneSkipsHiddenRows = false;
    int status = 0;
    if (options.shot) {
        // The sound is sequenced but written nowhere: the sink has no file.
        if (!runShots(&options.shotMs, 1, first, fps, writeShotPng, &options.shotPath)) {
            if (loopDone)
                std::fprintf(stderr, "zyn: the shot was interrupted; nothing was written to %s\n",
                             options.shotPath.c_str());
            status = 1;
        }
    } else if (options.part ? !openPartTarget(options) : !openTarget(options.recordPath, fps)) {
        std::fprintf(stderr, "zyn: %s\n", rec.failure.c_str());
        removePartials();
        releaseDisplay();
        return 1;
    } else if (!recordFrames(options, first)) {
        status = 1;
    }
    closeAudioOutput();
    releaseDisplay();
    // A recording ends before the timeline's last frame; uninterrupted, it
    // has run to the end.
    if (endReason == EndReason::None)
        endReason = EndReason::End;
    if (!writeRunReport(options.reportPath, "record"))
        status = 1;
    return status;
}
