// The run report.
//
//  - mesh registration and the start-up capture
//  - the JSON object
//  - writing it safely
#include "show/report.h"

#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "core/window.h"
#include "music/audio_output.h"
#include "platform/display/display.h"
#include "platform/output_file/output_file.h"
#include "show/benchmark.h"
#include "show/command_line.h"
#include "show/timeline.h"
#include "textures/texture_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

// ---- mesh registration and the start-up capture --------------------------------

namespace {
struct MeshFigures {
    int32_t vertices, faces, edges;
};

// A copy taken once at the end of precalculation. reportJson reads the start-up part from here and
// not from the live state, so textures or random draws that come later in the show do not change
// it.
struct StartupFigures {
    bool taken = false;
    std::string renderer; // read while the context is current
    int32_t precalcMs = 0;
    int32_t progressSteps = 0;
    uint64_t randomDraws = 0;
    std::vector<std::string> textures;
    std::vector<MeshFigures> meshes;
};

struct SoundFigures {
    uint32_t musicStart = 0; // clock ms at demo time 0
    uint32_t startMs = 0;
    uint32_t startFrame = 0;
    double latencyMs = 0;
};

// The mesh list is kept twice: reportMesh appends to meshes, and captureStartupReport copies that
// list into startup. The JSON is made from the copy, so a mesh registered after the capture does
// not appear.
struct ReportState {
    std::vector<MeshFigures> meshes; // registered so far
    StartupFigures startup;
    SoundFigures sound;
};
ReportState report;
} // namespace

void reportMesh(int32_t vertices, int32_t faces, int32_t edges) {
    report.meshes.push_back(MeshFigures{vertices, faces, edges});
}

// Replacing the whole state also puts the sound figures back to zero.
void resetReport() { report = ReportState{}; }

void captureStartupReport() {
    StartupFigures& s = report.startup;
    s.taken = true;
    // runShow releases the display before it writes the report, so the name has to be stored as
    // text by then.
    s.renderer = rendererName();
    s.precalcMs = benchmark().precalcMs;
    s.progressSteps = progressSteps();
    s.randomDraws = randomDraws();
    // Without this a second capture would append its keys to those of the first; the mesh list
    // below is assigned whole and needs no clearing.
    s.textures.clear();
    for (int32_t i = 0; i < textureState().store.count; ++i)
        s.textures.emplace_back(textureState().store.entries[i].key);
    s.meshes = report.meshes;
}

void reportMusicStart(uint32_t startMs) {
    AudioOutputInfo info = audioOutputInfo();
    // The caller must have set the clock's musicStart before this. With the sound heard at 5000
    // and a start offset of 2000, startShow sets musicStart to 3000, and the report holds 3000 and
    // 2000.
    report.sound.musicStart = showClock().musicStart;
    report.sound.startMs = startMs;
    report.sound.startFrame = info.startFrame;
    // Frames to milliseconds: 441 frames at 44100 give 10.0. A rate of 0 gives 0.0 instead of a
    // division by zero.
    report.sound.latencyMs = info.rate > 0 ? info.latencyFrames * 1000.0 / info.rate : 0.0;
}

// ---- the JSON object ----------------------------------------------------------

namespace {
std::string quoted(const std::string& text) {
    std::string out = "\"";
    // The unsigned type matters: as negative chars, the bytes of UTF-8 text from 0x80 up would
    // pass the test for control characters. They are copied unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The format must take exactly one double, as "%.1f" does.
std::string number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
} // namespace

// Apart from the start-up and sound figures stored above, the values are read at the moment of the
// call, so the end reason must be noted first. After a start that failed before the capture, the
// renderer is empty, the start-up numbers are 0 and both lists are empty.
std::string reportJson(const char* mode) {
    const StartupFigures& s = report.startup;
    // Benchmark runs report the figures of the last overlay frame, as the
    // screen showed them; other runs draw no overlay, so the same sum is
    // formed from the final counts.
    float sum = benchmarkMode() ? benchmark().sum : benchmarkSum();
    int32_t score = benchmarkMode() ? benchmark().score : nearestInt(sum);

    std::string j = "{";
    j += "\"version\": " + quoted(ZYN_VERSION);
    j += ", \"mode\": " + quoted(mode);
    j += std::string(", \"benchmark\": ") + (benchmarkMode() ? "true" : "false");
    j += ", \"renderer\": " + quoted(s.renderer);
    j += std::string(", \"gl\": ") + (displayApi() == DisplayApi::Es3 ? "\"es3\"" : "\"1.1\"");
    // How the frame reached the screen: the off-screen target (by the core or
    // the EXT calls), or straight into the window's back buffer.
    const FramePath path = displayFramePath();
    j += std::string(", \"frame\": ") + (path == FramePath::Target      ? "\"target\""
                                         : path == FramePath::TargetExt ? "\"target-ext\""
                                                                        : "\"back-buffer\"");
    j += ", \"heldFrames\": " + std::to_string(heldLoopFrameCount());
    j += ", \"cores\": " + std::to_string(std::thread::hardware_concurrency());
    j += ", \"startup\": {\"precalcMs\": " + std::to_string(s.precalcMs);
    j += ", \"progressSteps\": " + std::to_string(s.progressSteps);
    j += ", \"randomDraws\": " + std::to_string(s.randomDraws);
    j += ", \"textures\": [";
    for (size_t i = 0; i < s.textures.size(); ++i)
        j += (i ? ", " : "") + quoted(s.textures[i]);
    j += "], \"meshes\": [";
    for (size_t i = 0; i < s.meshes.size(); ++i) {
        const MeshFigures& m = s.meshes[i];
        // The std::string around the separator makes the + signs join strings; two plain literals
        // cannot be added.
        j += std::string(i ? ", " : "") + "{\"vertices\": " + std::to_string(m.vertices) +
             ", \"faces\": " + std::to_string(m.faces) + ", \"edges\": " + std::to_string(m.edges) + "}";
    }
    j += "]}";
    j += ", \"sound\": {\"musicStart\": " + std::to_string(report.sound.musicStart);
    j += ", \"startMs\": " + std::to_string(report.sound.startMs);
    j += ", \"startFrame\": " + std::to_string(report.sound.startFrame);
    j += ", \"outputLatencyMs\": " + number("%.1f", report.sound.latencyMs);
    j += ", \"resyncs\": " + std::to_string(soundFollowing().resyncs);
    // JSON null, without quotes, stands for no loss; a text is quoted.
    j += ", \"lost\": " + (soundFollowing().lost.empty() ? std::string("null") : quoted(soundFollowing().lost)) + "}";
    // Element 0 of counts is reported apart; the loop below takes elements 1 to 9 of the same
    // array.
    j += ", \"cpuScore\": " + std::to_string(benchmark().counts[0]);
    j += ", \"windows\": [";
    for (int w = 1; w <= 9; ++w)
        j += std::string(w > 1 ? ", " : "") + "{\"window\": " + std::to_string(w) +
             ", \"frames\": " + std::to_string(benchmark().counts[w]) + ", \"score\": " + number("%.4f", windowScore(w)) +
             "}";
    j += "]";
    j += ", \"benchSum\": " + number("%.4f", sum);
    j += ", \"benchScore\": " + std::to_string(score);
    j += ", \"demoTimeEnd\": " + std::to_string(showClock().demoTime);
    // withEndReason searches for this key with its exact spacing, so the two must change together.
    j += ", \"ended\": " + quoted(endReasonName(runEnd().reason));
    j += "}\n";
    return j;
}

// Replaces what stands between the quotes after the key and keeps both quotes. The search runs
// from the end, where reportJson puts the field; a string value cannot imitate the key, because
// quoted puts a backslash before its quotes.
std::string withEndReason(const std::string& json, EndReason reason) {
    static const std::string key = "\"ended\": \"";
    const size_t at = json.rfind(key);
    if (at == std::string::npos)
        return json;
    const size_t from = at + key.size();
    const size_t to = json.find('"', from);
    if (to == std::string::npos)
        return json;
    return json.substr(0, from) + endReasonName(reason) + json.substr(to);
}

// ---- writing it safely ------------------------------------------------------------

bool checkReportPath(const std::string& path, std::string& error) {
    if (path == "-")
        return true;
    // The test for empty comes first because back() must not be called on an empty string.
    if (path.empty() || path.back() == '/') {
        error = "--report needs a file name, not a folder";
        return false;
    }
    std::string problem = outputProblem(resolveOutput(path));
    if (!problem.empty())
        error = "cannot write the report to " + path + ": " + problem;
    return problem.empty();
}

// A file is replaced whole through a partial name beside it; a device, a
// FIFO or /dev/stdout is written into directly; "-" is standard output.
bool writeReport(const std::string& path, const std::string& text, std::string& error) {
    if (path == "-") {
        // The flush is part of the test: stdout is buffered, so a full disk may show up only
        // there.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            error = "cannot write the report to standard output: " + writeFailureCause(path, errno);
            return false;
        }
        return true;
    }
    OutputFile out;
    if (!openOutput(resolveOutput(path), out, error))
        return false;
    if (!writeOutput(out, text.data(), text.size())) {
        // The cause is taken from errno before abandonOutput, whose own calls could change it.
        error = "cannot write the report to " + path + ": " + writeFailureCause(path, errno);
        abandonOutput(out);
        return false;
    }
    // The bytes written so far do not count as success; the result is that of the commit.
    return commitOutput(out, error);
}

bool reportPathUsable(const std::string& path) {
    std::string error;
    // checkReportPath refuses an empty path, so the run without a report must be let through
    // first.
    if (path.empty() || checkReportPath(path, error))
        return true;
    std::fprintf(stderr, "zyn: %s\n", error.c_str());
    return false;
}

bool writeFailedRunReport(const std::string& path, const char* mode) {
    // Noted before the report is written, since reportJson reads the reason from the run's end.
    noteEndReason(quitSignalPending() ? EndReason::Signal : EndReason::Failure);
    return writeRunReport(path, mode);
}

bool writeRunReport(const std::string& path, const char* mode) {
    std::string error;
    // With an empty path the test stops here and the JSON is not even built.
    if (path.empty() || writeReport(path, reportJson(mode), error))
        return true;
    std::fprintf(stderr, "zyn: %s\n", error.c_str());
    return false;
}
