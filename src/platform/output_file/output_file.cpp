// The output-file policy, the same on every system: what may be written, the
// partial name beside the target, removing the partials of processes that
// died, and the rename over the final name at the end. The system's own
// steps are the build's table (output_file_backend.h).
#include "platform/output_file/output_file_backend.h"

#include "platform/files/files.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

// Takes an output from its given name to a finished file. A caller resolves the name, opens it
// with openOutput, writes through writeOutput or a stdio stream, and ends with commitOutput or
// abandonOutput. Regular files are written under a partial name in the target's folder and renamed
// only at commit, so the final name is not touched before then; streams are opened directly.
// OutputFile carries the state between the calls: fd is -1 once closed, and an empty partial means
// there is nothing to sync, rename or remove.
OutputTarget resolveOutput(const std::string& given) { return outputFileOps.resolveOutput(given); }
std::string folderOf(const std::string& path) { return outputFileOps.folderOf(path); }
std::string outputNameKey(const std::string& path) { return outputFileOps.outputNameKey(path); }

// Returns "" when the target can be written. Missing and existing files both go on to the folder
// check, because even replacing a file means creating a partial beside it.
std::string outputProblem(const OutputTarget& target) {
    switch (target.kind) {
    case OutputKind::Folder:
        return "it is a folder";
    case OutputKind::Other:
        return "it is not a file, a character device or a FIFO";
    case OutputKind::Stream:
        return "";
    case OutputKind::Missing:
    case OutputKind::File:
        break;
    }
    const std::string folder = folderOf(target.path);
    switch (outputFileOps.folderState(folder)) {
    case FolderState::Missing:
        return "its folder " + folder + " does not exist";
    case FolderState::NotFolder:
        return folder + " is not a folder";
    case FolderState::ReadOnly:
        return "its folder " + folder + " cannot be written";
    case FolderState::Writable:
        break;
    }
    return "";
}

std::string writeFailureCause(const std::string& given, int err) {
    if (err == EPIPE)
        return given == "-" ? "the reader of standard output went away" : "its reader went away";
    // An err of 0 would read as success in a failure message, so it is reported as an I/O error.
    return std::strerror(err ? err : EIO);
}

std::string cannotWrite(const std::string& given, int err) {
    return (given == "-" ? std::string("cannot write to standard output: ") : "cannot write " + given + ": ") +
           writeFailureCause(given, err);
}

namespace {
// ".NAME.partial-": what every partial name beside path begins with. (Built
// by appending: GCC 12 warns wrongly on "." + a temporary string.)
std::string partialPrefix(const std::string& path) {
    std::string prefix = ".";
    prefix += outputFileOps.baseNameOf(path);
    prefix += ".partial-";
    return prefix;
}
} // namespace

// For the base name clip.mp4, process 4242 and the suffix .wav, the name is
// .clip.mp4.partial-4242.wav. The process id lets removeStalePartials tell whether the owner still
// runs.
std::string partialPathFor(const std::string& path, const char* suffix) {
    return outputFileOps.pathIn(folderOf(path), partialPrefix(path) + std::to_string(processId())) + suffix;
}

void removeStalePartials(const std::string& path) {
    const std::string prefix = partialPrefix(path);
    const std::string folder = folderOf(path);
    std::error_code ec;
    // Names are collected first and removed after the loop, so the folder does not change while it
    // is being read.
    std::vector<std::string> stale;
    for (const auto& entry : std::filesystem::directory_iterator(pathOf(folder), ec)) {
        const std::string name = utf8Of(entry.path().filename());
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char* digits = name.c_str() + prefix.size();
        // strtoull would also accept spaces or a sign, so the first character must be a digit.
        if (!std::isdigit(static_cast<unsigned char>(*digits)))
            continue;
        // Parsing stops at the first character that is no digit, so 4242.wav still gives 4242.
        unsigned long long pid = std::strtoull(digits, nullptr, 10);
        // Partials of this process and of running ones stay. A number too long for the type comes
        // back as its maximum and is dropped by the range check.
        if (pid == 0 || pid > 0x7FFFFFFF || pid == processId() || outputFileOps.processRuns(static_cast<uint32_t>(pid)))
            continue;
        stale.push_back(outputFileOps.pathIn(folder, name));
    }
    for (const std::string& p : stale)
        std::filesystem::remove_all(pathOf(p), ec);
}

bool openOutput(const OutputTarget& target, OutputFile& out, std::string& error) {
    out = OutputFile{};
    out.path = target.path;
    // A stream has no partial, which is how commitOutput and abandonOutput later recognise it.
    if (target.kind == OutputKind::Stream) {
        out.fd = outputFileOps.openStreamDescriptor(target.path);
    } else {
        std::string problem = outputProblem(target);
        if (!problem.empty()) {
            error = "cannot write " + target.given + ": " + problem;
            return false;
        }
        removeStalePartials(target.path);
        out.partial = partialPathFor(target.path, "");
        out.fd = outputFileOps.createExclusive(out.partial);
    }
    if (out.fd < 0) {
        error = "cannot write " + target.given + ": " +
                (errno == EINTR ? std::string("interrupted") : std::string(std::strerror(errno)));
        // Nothing was created here, so a later abandonOutput must not remove a file of that name.
        out.partial.clear();
        return false;
    }
    return true;
}

bool writeOutput(OutputFile& out, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        int64_t n = outputFileOps.writeSome(out.fd, p, bytes);
        if (n < 0)
            return false;
        // A write may take only part of the data; the loop goes on from where it stopped.
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

FILE* outputStream(OutputFile& out) {
    // The stream gets a copy of the descriptor, so closing it leaves out.fd open for commitOutput.
    // Close or flush the stream before committing, or bytes still in its buffer miss the sync.
    int copy = out.fd >= 0 ? outputFileOps.copyDescriptor(out.fd) : -1;
    FILE* file = copy >= 0 ? outputFileOps.streamOn(copy) : nullptr;
    if (!file && copy >= 0) {
        // Closing the copy may change errno, and the caller needs the reason the stream failed.
        int err = errno;
        outputFileOps.closeDescriptor(copy);
        errno = err;
    }
    return file;
}

// The order is sync, close, rename: the final name is replaced only after both earlier steps
// worked. The first failure's errno is the one reported, and any failure ends in abandonOutput.
bool commitOutput(OutputFile& out, std::string& error) {
    bool ok = true;
    int err = 0;
    if (out.fd >= 0) {
        // A stream has nothing to sync (a pipe or a terminal refuses).
        if (!out.partial.empty() && !outputFileOps.syncDescriptor(out.fd))
            ok = false, err = errno;
        // The close stands first in the condition, so it runs even when the sync failed.
        if (!outputFileOps.closeDescriptor(out.fd) && ok)
            ok = false, err = errno;
        out.fd = -1;
    }
    if (ok && !out.partial.empty() && !replaceFile(out.partial, out.path))
        ok = false, err = errno;
    if (!ok) {
        error = "cannot write " + out.path + ": " + std::strerror(err ? err : EIO);
        abandonOutput(out);
        return false;
    }
    // With the name cleared, a later abandonOutput has nothing to remove.
    out.partial.clear();
    return true;
}

// Can be called again without effect, as both fields are reset. A stream is closed but nothing is
// removed, since its partial is empty.
void abandonOutput(OutputFile& out) {
    if (out.fd >= 0)
        outputFileOps.closeDescriptor(out.fd);
    out.fd = -1;
    if (!out.partial.empty())
        removeFile(out.partial);
    out.partial.clear();
}
