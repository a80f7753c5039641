// The frame grid, the output targets and the progress line that both ways of
// recording use.
#include "record/targets.h"

#include "platform/files.h"

#include <cstdio>
#include <cstring>

namespace fs = std::filesystem;

bool endsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool isVideoPath(const std::string& path) { return endsWith(path, ".mp4") || endsWith(path, ".mkv"); }

fs::path recordTargetPath(const std::string& target) {
    std::string trimmed = target;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == fs::path::preferred_separator))
        trimmed.pop_back();
    return fs::absolute(pathOf(trimmed));
}

fs::path partialName(const fs::path& target, const char* suffix) {
    fs::path name = target.filename();
    if (name.empty())
        name = target.parent_path().filename();
    return target.parent_path() / pathOf("." + utf8Of(name) + ".partial-" + std::to_string(processId()) + suffix);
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

uint32_t recordFrameTime(uint64_t frame, uint32_t fps) { return static_cast<uint32_t>(frame * 1000 / fps); }

uint64_t firstRecordFrame(uint32_t ms, uint32_t fps) { return (static_cast<uint64_t>(ms) * fps + 999) / 1000; }
