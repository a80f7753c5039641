// The output targets and the progress line that both ways of recording use.
#include "record/targets.h"

#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/output_file/output_file.h"
#include "show/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

fs::path recordTargetPath(const std::string& target) {
    std::string trimmed = target;
    // The size test keeps a bare "/" from being trimmed to nothing; "out//" becomes "out".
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
    // A stream target builds its partial files in the scratch folder and keeps the extension, from
    // which ffmpeg picks the container when no format is given.
    if (t.stream)
        t.base = pathOf(recordingScratchFolder()) / pathOf("zyn-record" + utf8Of(t.path.extension()));
    return t;
}

fs::path partialName(const RecordTarget& target, const char* suffix) {
    return pathOf(partialPathFor(utf8Of(target.base), suffix));
}

// Raw video has no headers, so ffmpeg cuts its input purely by size: 800 x 600 x 4 = 1,920,000
// bytes a frame. A frame written short or long would shift every one after it.
std::vector<std::string> encoderCommand(uint32_t fps, const std::string& output) {
    return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-y", "-f", "rawvideo", "-pixel_format",
            "rgba", "-video_size", "800x600", "-framerate", std::to_string(fps), "-i", "pipe:0", "-c:v", "libx264",
            "-preset", "fast", "-crf", "16", "-pix_fmt", "yuv420p", output};
}

std::vector<std::string> muxCommand(const RecordTarget& target, const std::string& video, const std::string& sound,
                                    const std::string& output) {
    // The maps take the picture from the first input and the sound from the second, so the order
    // of the two -i pairs matters. Options apply to the file named after them, which is why output
    // is appended last.
    std::vector<std::string> mux = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", video,
                                    "-i", sound, "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac",
                                    "-b:a", "256k"};
    if (target.given.ends_with(".mp4"))
        mux.insert(mux.end(), {"-movflags", "+faststart"});
    mux.push_back(output);
    return mux;
}

bool placeRecording(const RecordTarget& target, const fs::path& partial, std::string& error) {
    std::error_code ec;
    if (!target.stream) {
        if (!target.video)
            fs::remove(target.path, ec); // an empty folder of that name makes way
        // The rename sets ec afresh, so a failed remove shows only through the rename it blocks. A
        // folder with files in it survives the remove.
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
            // Zero bytes read means either the end of the file or a read error; only the first
            // leaves ok true.
            ok = !std::ferror(in);
            break;
        }
        ok = writeOutput(out, buffer.data(), n);
    }
    // errno is read before the clean-up calls below can change it.
    if (!ok)
        error = cannotWrite(target.given, errno);
    // Checked again after the loop, so a signal during the last chunk still prevents the commit,
    // and its message replaces an earlier one.
    if (quitSignalPending()) {
        ok = false;
        error = "the recording was interrupted";
    }
    if (in)
        std::fclose(in);
    // An opened output is either committed or abandoned, and the commit itself can still fail.
    ok = ok ? commitOutput(out, error) : (abandonOutput(out), false);
    fs::remove(partial, ec);
    return ok;
}

namespace {
// The last bytes of every whole PNG: the IEND chunk's length, type and CRC.
constexpr unsigned char pngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// The last n bytes of a file (fewer when it is shorter), and its size.
bool readTail(const fs::path& path, unsigned char* tail, size_t n, uint64_t& size) {
    FILE* f = openFile(utf8Of(path), "rb");
    if (!f)
        return false;
    std::error_code ec;
    size = fs::file_size(path, ec);
    // The size test comes first because size - n is unsigned and would wrap for a file shorter
    // than n, which returns false.
    bool ok = !ec && size >= n && std::fseek(f, static_cast<long>(size - n), SEEK_SET) == 0 &&
              std::fread(tail, 1, n, f) == n;
    std::fclose(f);
    return ok;
}

// Lowest byte first, whatever the machine's own order: 24 08 00 00 in hex gives 36 + 8 * 256 =
// 2084.
uint32_t little32(const unsigned char* p) {
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
} // namespace

std::string folderRecordingProblem(const fs::path& folder, uint64_t frames) {
    for (uint64_t i = 0; i < frames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05llu.png", static_cast<unsigned long long>(i));
        unsigned char tail[sizeof pngEnd];
        uint64_t size = 0;
        std::error_code ec;
        if (!fs::exists(folder / name, ec)) {
            // The count covers the whole range, not just the frames before the gap: with frame 1
            // of 3 gone it says 2 of 3. It reuses name, so the missing one is formatted again
            // afterwards.
            uint64_t there = 0;
            for (uint64_t k = 0; k < frames; ++k) {
                std::snprintf(name, sizeof name, "frame_%05llu.png", static_cast<unsigned long long>(k));
                there += fs::exists(folder / name, ec) ? 1 : 0;
            }
            std::snprintf(name, sizeof name, "frame_%05llu.png", static_cast<unsigned long long>(i));
            return std::string(name) + " is missing (" + std::to_string(there) + " of " + std::to_string(frames) +
                   " frames are there)";
        }
        if (!readTail(folder / name, tail, sizeof tail, size) || std::memcmp(tail, pngEnd, sizeof pngEnd) != 0)
            return std::string(name) + " is not whole";
    }
    // The header's RIFF size is the file's less 8 bytes.
    unsigned char head[8];
    FILE* f = openFile(utf8Of(folder / "song.wav"), "rb");
    if (!f)
        return "song.wav is missing";
    const bool read = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    std::error_code ec;
    const uint64_t size = fs::file_size(folder / "song.wav", ec);
    // Widened to 64 bits before adding 8, so a size near the 32-bit limit cannot wrap. A header
    // saying 2084 needs a file of 2092 bytes.
    if (!read || ec || std::memcmp(head, "RIFF", 4) != 0 || uint64_t{little32(head + 4)} + 8 != size)
        return "song.wav is not whole";
    return "";
}

void printRecordProgress(RecordProgress& p, uint64_t done, uint64_t total, bool last) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
    // lastPrint starts at -1, so a terminal gets its first line at once and a log after about 4 s.
    // The last call always prints.
    if (!last && elapsed - p.lastPrint < (p.tty ? 0.25 : 5.0))
        return;
    p.lastPrint = elapsed;
    double fraction = total ? static_cast<double>(done) / total : 1.0;
    // Assumes a steady pace: 25% done after 30 s gives 30 / 0.25 - 30 = 90 s left. With nothing
    // done it shows 0 rather than dividing by zero.
    double left = fraction > 0 ? elapsed / fraction - elapsed : 0;
    // On a terminal the carriage return redraws the same line, and the trailing spaces cover
    // leftovers of a longer one.
    std::fprintf(stderr, "%srecording: %5.1f%%  %llu/%llu frames  %d:%02d elapsed  %d:%02d left%s",
                 p.tty ? "\r" : "", 100 * fraction, static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total), static_cast<int>(elapsed) / 60,
                 static_cast<int>(elapsed) % 60, static_cast<int>(left) / 60, static_cast<int>(left) % 60,
                 p.tty && !last ? "   " : "\n");
}
