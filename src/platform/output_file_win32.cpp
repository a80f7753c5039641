// Outputs on Windows: names go to the wide-character calls, a partial file
// beside the target is renamed over it (MoveFileExW), and a partial whose
// process no longer runs is removed. Windows has no symlinks or device nodes
// to follow here: a name is a file, a folder or nothing yet, and only
// standard output ("-", /dev/stdout) is a stream.
#include "platform/win32.h"

#include "platform/files.h"
#include "platform/output_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <sys/stat.h>
#include <vector>

namespace {
bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string baseOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isStandardOutput(const std::string& path) { return path == "/dev/stdout" || path == "-"; }

// A failed open counts as "not running" only for ERROR_INVALID_PARAMETER, the answer for a number
// no process has. A process that has ended can still be opened while a handle to it exists, so the
// exit code has to be checked as well.
bool processRuns(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // not ours to ask: left alone
    DWORD code = 0;
    bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}
} // namespace

// Either separator counts: "C:\out\a.png" gives "C:\out", "C:\a.png" gives "C:\", and a bare name
// gives ".". The result is never empty, which partialPathFor relies on when it looks at the last
// character.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    // "C:\x" keeps its root, "\x" too.
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

// Standard output is recognised before any path handling, because making "-" absolute would turn
// it into an ordinary file name in the current folder.
OutputTarget resolveOutput(const std::string& given) {
    OutputTarget t;
    t.given = given;
    if (isStandardOutput(given)) {
        t.path = "/dev/stdout";
        t.kind = OutputKind::Stream;
        return t;
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(pathOf(given), ec);
    // If no absolute path can be formed, the given name is normalised and used as it is.
    std::string path = utf8Of((ec ? pathOf(given) : absolute).lexically_normal());
    // Stopping at three characters keeps the separator of a drive root such as "C:\".
    while (path.size() > 3 && isSeparator(path.back()))
        path.pop_back();
    t.path = path;
    // Any failure to read the attributes counts as Missing; outputProblem then judges the folder.
    DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        t.kind = OutputKind::Missing;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        t.kind = OutputKind::Folder;
    else
        t.kind = OutputKind::File;
    return t;
}

std::string outputProblem(const OutputTarget& target) {
    switch (target.kind) {
    case OutputKind::Folder:
        return "it is a folder";
    // resolveOutput above does not produce this kind, but a caller may fill in a target itself.
    case OutputKind::Other:
        return "it is not a file, a character device or a FIFO";
    case OutputKind::Stream:
        return "";
    case OutputKind::Missing:
    case OutputKind::File:
        break;
    }
    // The folder is what has to accept a new entry, since the data first goes into a partial file
    // there.
    const std::string folder = folderOf(target.path);
    DWORD attributes = GetFileAttributesW(wideOf(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "its folder " + folder + " does not exist";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return folder + " is not a folder";
    if (!folderWritable(folder))
        return "its folder " + folder + " cannot be written";
    return "";
}

// For "C:\out\a.png", process 42 and an empty suffix this gives "C:\out\.a.png.partial-42".
std::string partialPathFor(const std::string& path, const char* suffix) {
    std::string name = folderOf(path);
    // A drive root already ends in a separator, so a second one is not added.
    if (!isSeparator(name.back()))
        name += "\\";
    name += ".";
    name += baseOf(path);
    name += ".partial-";
    name += std::to_string(processId());
    return name + suffix;
}

void removeStalePartials(const std::string& path) {
    const std::string prefix = "." + baseOf(path) + ".partial-";
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    // If the folder cannot be opened, ec is set and the iterator starts at its end, so nothing is
    // removed.
    for (const auto& entry : std::filesystem::directory_iterator(pathOf(folderOf(path)), ec)) {
        const std::string name = utf8Of(entry.path().filename());
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char* digits = name.c_str() + prefix.size();
        char* end = nullptr;
        unsigned long pid = std::strtoul(digits, &end, 10);
        // Skips names with no number after the prefix, this process's own partials and those of
        // processes still running. Anything after the digits is ignored, so partials with a suffix
        // are found too.
        if (end == digits || pid == 0 || pid == processId() || processRuns(static_cast<DWORD>(pid)))
            continue;
        stale.push_back(entry.path());
    }
    // Removal waits until the listing is done, and remove_all also takes partial folders with
    // their contents.
    for (const auto& p : stale)
        std::filesystem::remove_all(p, ec);
}

bool openOutput(const OutputTarget& target, OutputFile& out, std::string& error) {
    out = OutputFile{};
    out.path = target.path;
    if (target.kind == OutputKind::Stream) {
        // A copy of descriptor 1 is used so that closing the output leaves the program's standard
        // output open.
        out.fd = isStandardOutput(target.path) ? _dup(1)
                                               : _wopen(wideOf(target.path).c_str(), _O_WRONLY | _O_BINARY);
    } else {
        std::string problem = outputProblem(target);
        if (!problem.empty()) {
            error = "cannot write " + target.given + ": " + problem;
            return false;
        }
        removeStalePartials(target.path);
        out.partial = partialPathFor(target.path, "");
        // _O_EXCL makes the open fail if the name exists, so an old file is not written into.
        out.fd = _wopen(wideOf(out.partial).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                        _S_IREAD | _S_IWRITE);
    }
    if (out.fd < 0) {
        error = "cannot write " + target.given + ": " + std::strerror(errno);
        // Forgetting the name keeps a later abandonOutput from removing a file this call did not
        // create.
        out.partial.clear();
        return false;
    }
    // A copy of standard output may be in text mode, which would write each "\n" byte as "\r\n"
    // and damage binary data.
    if (target.kind == OutputKind::Stream)
        _setmode(out.fd, _O_BINARY);
    return true;
}

bool writeOutput(OutputFile& out, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        // _write takes an unsigned count but returns an int, so one call is limited to 1073741824
        // bytes, which fits both; 3 GiB takes at least three rounds.
        unsigned chunk = bytes > (1u << 30) ? (1u << 30) : static_cast<unsigned>(bytes);
        int n = _write(out.fd, p, chunk);
        if (n <= 0)
            return false;
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

// Data is flushed and the descriptor closed before the partial takes the final name. A stream has
// an empty partial and is only closed. Once a step fails, the later ones do not overwrite its
// error.
bool commitOutput(OutputFile& out, std::string& error) {
    bool ok = true;
    int err = 0;
    if (out.fd >= 0) {
        if (!out.partial.empty() && _commit(out.fd) != 0)
            ok = false, err = errno;
        if (_close(out.fd) != 0 && ok)
            ok = false, err = errno;
        out.fd = -1;
    }
    if (ok && !out.partial.empty() && !replaceFile(out.partial, out.path))
        ok = false, err = errno;
    if (!ok) {
        // err can still be 0 if the failing step left errno unset, so EIO stands in to avoid a
        // message that reports no error.
        error = "cannot write " + out.path + ": " + std::strerror(err ? err : EIO);
        abandonOutput(out);
        return false;
    }
    out.partial.clear();
    return true;
}

// The descriptor is closed before the removal, since Windows normally refuses to delete a file
// that is open this way. Resetting both fields makes a repeated call harmless.
void abandonOutput(OutputFile& out) {
    if (out.fd >= 0)
        _close(out.fd);
    out.fd = -1;
    if (!out.partial.empty())
        removeFile(out.partial);
    out.partial.clear();
}
