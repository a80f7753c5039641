// The output targets and the progress line that both ways of recording use.
#include "record/targets.h"

#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/output_file/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

bool endsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

fs::path recordTargetPath(const std::string& target) {
    std::string trimmed = target;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == fs::path::preferred_separator))
        trimmed.pop_back();
    return fs::absolute(pathOf(trimmed));
}

RecordTarget recordTarget(const std::string& given) {
    RecordTarget t;
    t.given = given;
    t.video = isVideoPath(given);
    OutputTarget out = resolveOutput(given);
    t.path = pathOf(out.path);
    t.base = t.path;
    t.stream = t.video && out.kind == OutputKind::Stream;
    if (t.stream) {
        const char* tmp = std::getenv("TMPDIR");
        t.base = fs::path(tmp && *tmp ? tmp : "/tmp") / pathOf("zyn-record" + utf8Of(t.path.extension()));
    }
    return t;
}

fs::path partialName(const RecordTarget& target, const char* suffix) {
    return pathOf(partialPathFor(utf8Of(target.base), suffix));
}

std::vector<std::string> encoderCommand(uint32_t fps, const std::string& output) {
    return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-y", "-f", "rawvideo", "-pixel_format",
            "rgba", "-video_size", "800x600", "-framerate", std::to_string(fps), "-i", "pipe:0", "-c:v", "libx264",
            "-preset", "fast", "-crf", "16", "-pix_fmt", "yuv420p", output};
}

std::vector<std::string> muxCommand(const RecordTarget& target, const std::string& video, const std::string& sound,
                                    const std::string& output) {
    std::vector<std::string> mux = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", video,
                                    "-i", sound, "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac",
                                    "-b:a", "256k"};
    if (endsWith(target.given, ".mp4"))
        mux.insert(mux.end(), {"-movflags", "+faststart"});
    mux.push_back(output);
    return mux;
}

bool placeRecording(const RecordTarget& target, const fs::path& partial, std::string& error) {
    std::error_code ec;
    if (!target.stream) {
        if (!target.video)
            fs::remove(target.path, ec); // an empty folder of that name makes way
        fs::rename(partial, target.path, ec);
        if (ec)
            error = "cannot rename " + utf8Of(partial) + " to " + target.given + ": " + ec.message();
        return !ec;
    }
    OutputFile out;
    if (!openOutput(resolveOutput(target.given), out, error))
        return false;
    FILE* in = openFile(utf8Of(partial), "rb");
    bool ok = in != nullptr;
    std::vector<char> buffer(1 << 16);
    while (ok && !quitSignalPending()) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n == 0) {
            ok = !std::ferror(in);
            break;
        }
        ok = writeOutput(out, buffer.data(), n);
    }
    if (!ok)
        error = "cannot write " + target.given + ": " + std::strerror(errno);
    if (quitSignalPending()) {
        ok = false;
        error = "the recording was interrupted";
    }
    if (in)
        std::fclose(in);
    ok = ok ? commitOutput(out, error) : (abandonOutput(out), false);
    fs::remove(partial, ec);
    return ok;
}

void printRecordProgress(RecordProgress& p, uint64_t done, uint64_t total, bool last) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
    if (!last && elapsed - p.lastPrint < (p.tty ? 0.25 : 5.0))
        return;
    p.lastPrint = elapsed;
    double fraction = total ? static_cast<double>(done) / total : 1.0;
    double left = fraction > 0 ? elapsed / fraction - elapsed : 0;
    std::fprintf(stderr, "%srecording: %5.1f%%  %llu/%llu frames  %d:%02d elapsed  %d:%02d left%s",
                 p.tty ? "\r" : "", 100 * fraction, static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total), static_cast<int>(elapsed) / 60,
                 static_cast<int>(elapsed) % 60, static_cast<int>(left) / 60, static_cast<int>(left) % 60,
                 p.tty && !last ? "   " : "\n");
}
