/*
 * Writes an output on a POSIX system either straight into a device or pipe, or into a partial file
 * that takes the final name only once it is complete. resolveOutput turns the given name into a
 * path and a kind, and the kind decides which route openOutput takes. OutputFile then carries the
 * state between the later calls: an empty partial marks a stream, and fd is -1 once closed. Writes
 * belong between openOutput and a closing commitOutput or abandonOutput; a commit that fails
 * cleans up through abandonOutput itself.
 */
#include "platform/output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::string baseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// If the working directory cannot be read, the relative path comes back unchanged.
std::string absoluteOf(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

// The descriptor N of a link /proc/self/fd/N, /proc/PID/fd/N (this process)
// or /dev/fd/N, else -1.
int ownDescriptorOf(const std::string& link) {
    // This process may also be named by its number; a link into another process's folder matches
    // no prefix and gives -1.
    const std::string self = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const std::string& prefix : {std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"), self}) {
        if (link.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string n = link.substr(prefix.size());
        // Six digits at most keep atoi within the range of int: "12" gives 12, while an empty rest
        // or "1/x" gives -1.
        if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::atoi(n.c_str());
    }
    return -1;
}

OutputKind kindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return OutputKind::File;
    if (S_ISDIR(st.st_mode))
        return OutputKind::Folder;
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))
        return OutputKind::Stream;
    return OutputKind::Other;
}
} // namespace

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where /dev/stdout links to /proc/self/fd/1, the first hop follows the link and the second finds
// its folder under /proc, so the result is a Stream at /proc/self/fd/1, which openOutput can turn
// into descriptor 1.
OutputTarget resolveOutput(const std::string& given) {
    OutputTarget t;
    t.given = given;
    // "./x.png" and "a/../x.png" are x.png: one name for one file.
    std::string path = std::filesystem::path(absoluteOf(given)).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        // A dangling link ends here too: the name it points to is returned as Missing, so the new
        // file appears there and the link stays.
        if (lstat(path.c_str(), &st) != 0) {
            t.path = path;
            t.kind = OutputKind::Missing;
            return t;
        }
        if (!S_ISLNK(st.st_mode)) {
            t.path = path;
            t.kind = kindOf(st);
            return t;
        }
        // A link under /proc is the kernel's view of an open file (a pipe,
        // a terminal, the file stdout was sent to): written through as it is.
        char real[PATH_MAX];
        // The folder is made real first because it may itself lead into /proc, and because a
        // relative target such as ../x counts from the real folder, not from the one spelled in
        // the path.
        const std::string folder = realpath(folderOf(path).c_str(), real) ? std::string(real) : folderOf(path);
        if (folder.compare(0, 6, "/proc/") == 0) {
            t.path = path;
            if (stat(path.c_str(), &st) != 0) {
                t.kind = OutputKind::Missing;
                return t;
            }
            // Calling a regular file a Stream here keeps the output going through the open
            // descriptor, with no rename to put another file under its name.
            t.kind = kindOf(st) == OutputKind::File ? OutputKind::Stream : kindOf(st);
            return t;
        }
        char link[PATH_MAX];
        // readlink adds no terminator, so one byte is kept free for it.
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0)
            break;
        link[n] = '\0';
        path = std::filesystem::path(link[0] == '/' ? std::string(link) : folder + "/" + link).lexically_normal().string();
    }
    t.path = path;
    t.kind = OutputKind::Other; // a loop of links
    return t;
}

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
    // Only the folder is tested: the final rename replaces a folder entry, which takes write and
    // search rights there and not write permission on the old file.
    const std::string folder = folderOf(target.path);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0)
        return "its folder " + folder + " does not exist";
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a folder";
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "its folder " + folder + " cannot be written";
    return "";
}

// For /out/a.png, process 42 and an empty suffix this gives /out/.a.png.partial-42. Staying in the
// same folder lets rename swap the names without copying data.
std::string partialPathFor(const std::string& path, const char* suffix) {
    std::string name = folderOf(path);
    name += "/.";
    name += baseOf(path);
    name += ".partial-";
    name += std::to_string(getpid());
    return name + suffix;
}

void removeStalePartials(const std::string& path) {
    std::string prefix = ".";
    prefix += baseOf(path);
    prefix += ".partial-";
    DIR* dir = opendir(folderOf(path).c_str());
    if (!dir)
        return;
    // Matches are collected first and removed after closedir, so the folder does not change while
    // it is being read.
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char* digits = name.c_str() + prefix.size();
        char* end = nullptr;
        // strtol stops at the first character that is not a digit, so a suffix after the process
        // number does not hide it.
        long pid = std::strtol(digits, &end, 10);
        if (end == digits || pid <= 0 || pid == getpid())
            continue;
        // Still running (or not ours to ask): left alone.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        stale.push_back(folderOf(path) + "/" + name);
    }
    closedir(dir);
    std::error_code ec;
    for (const std::string& p : stale)
        std::filesystem::remove_all(p, ec);
}

bool openOutput(const OutputTarget& target, OutputFile& out, std::string& error) {
    out = OutputFile{};
    out.path = target.path;
    if (target.kind == OutputKind::Stream) {
        int own = ownDescriptorOf(target.path);
        // Duplicating an own descriptor keeps its file offset, where reopening a regular file
        // would start at 0, and closing the copy leaves the original open.
        out.fd = own >= 0 ? fcntl(own, F_DUPFD_CLOEXEC, 0) : open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } else {
        std::string problem = outputProblem(target);
        if (!problem.empty()) {
            error = "cannot write " + target.given + ": " + problem;
            return false;
        }
        removeStalePartials(target.path);
        out.partial = partialPathFor(target.path, "");
        // O_EXCL makes the open fail if the name exists, so nothing already there is written into.
        out.fd = open(out.partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (out.fd < 0) {
        error = "cannot write " + target.given + ": " +
                (errno == EINTR ? std::string("interrupted") : std::string(std::strerror(errno)));
        // Cleared so that a later abandonOutput does not delete a file this call did not create.
        out.partial.clear();
        return false;
    }
    return true;
}

bool writeOutput(OutputFile& out, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        // write may take fewer bytes than asked: if 4 of 10 are taken, the next round offers the
        // remaining 6.
        ssize_t n = write(out.fd, p, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

// The order is sync, close, rename: the final name must not pass to data that failed to reach the
// disk, and close can still report a write error. The first error is the one kept for the message.
bool commitOutput(OutputFile& out, std::string& error) {
    bool ok = true;
    int err = 0;
    if (out.fd >= 0) {
        // A stream has nothing to sync (a pipe or a terminal refuses).
        if (!out.partial.empty() && fsync(out.fd) != 0)
            ok = false, err = errno;
        if (close(out.fd) != 0 && ok)
            ok = false, err = errno;
        // Marked closed even when close failed, so abandonOutput cannot close the same number
        // again.
        out.fd = -1;
    }
    if (ok && !out.partial.empty() && rename(out.partial.c_str(), out.path.c_str()) != 0)
        ok = false, err = errno;
    if (!ok) {
        error = "cannot write " + out.path + ": " + std::strerror(err);
        abandonOutput(out);
        return false;
    }
    out.partial.clear();
    return true;
}

// Both fields are reset, so calling this again, or after a successful commit, does nothing. For a
// stream it only closes; bytes already written stay written.
void abandonOutput(OutputFile& out) {
    if (out.fd >= 0)
        close(out.fd);
    out.fd = -1;
    if (!out.partial.empty())
        unlink(out.partial.c_str());
    out.partial.clear();
}
