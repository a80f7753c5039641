// Outputs on Linux: names are followed through symlinks (a link into /proc
// is an open file of this process, written through as it is), a character
// device or a FIFO is a stream, and descriptors are opened close-on-exec.
// The policy over these steps is output_file.cpp. Lacks: nothing the show
// asks of it.
#include "platform/output_file/output_file_backend.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace posix {

namespace {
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
    const std::string self = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const std::string& prefix : {std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"), self}) {
        if (link.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string n = link.substr(prefix.size());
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

std::string outputNameKey(const std::string& path) { return path; }

OutputTarget resolveOutput(const std::string& given) {
    OutputTarget t;
    t.given = given;
    // "-" is standard output, as /dev/stdout names it. "./x.png" and
    // "a/../x.png" are x.png: one name for one file.
    std::string path =
        std::filesystem::path(absoluteOf(given == "-" ? "/dev/stdout" : given)).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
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
        const std::string folder = realpath(folderOf(path).c_str(), real) ? std::string(real) : folderOf(path);
        if (folder.compare(0, 6, "/proc/") == 0) {
            t.path = path;
            if (stat(path.c_str(), &st) != 0) {
                t.kind = OutputKind::Missing;
                return t;
            }
            t.kind = kindOf(st) == OutputKind::File ? OutputKind::Stream : kindOf(st);
            return t;
        }
        char link[PATH_MAX];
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

std::string baseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pathIn(const std::string& folder, const std::string& name) { return folder + "/" + name; }

FolderState folderState(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0)
        return FolderState::Missing;
    if (!S_ISDIR(st.st_mode))
        return FolderState::NotFolder;
    return access(folder.c_str(), W_OK | X_OK) == 0 ? FolderState::Writable : FolderState::ReadOnly;
}

bool processRuns(uint32_t pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

int openStreamDescriptor(const std::string& path) {
    int own = ownDescriptorOf(path);
    return own >= 0 ? fcntl(own, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
}

int createExclusive(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }

int64_t writeSome(int fd, const void* data, size_t bytes) {
    ssize_t n = write(fd, data, bytes);
    if (n < 0 && errno == EINTR)
        return 0;
    return n > 0 ? n : -1;
}

bool syncDescriptor(int fd) { return fsync(fd) == 0; }

bool closeDescriptor(int fd) { return close(fd) == 0; }

int copyDescriptor(int fd) { return dup(fd); }

FILE* streamOn(int fd) { return fdopen(fd, "wb"); }

} // namespace posix
} // namespace

const OutputFileBackendOps outputFileOps = {
    .resolveOutput = posix::resolveOutput,
    .folderOf = posix::folderOf,
    .outputNameKey = posix::outputNameKey,
    .baseNameOf = posix::baseNameOf,
    .pathIn = posix::pathIn,
    .folderState = posix::folderState,
    .processRuns = posix::processRuns,
    .openStreamDescriptor = posix::openStreamDescriptor,
    .createExclusive = posix::createExclusive,
    .writeSome = posix::writeSome,
    .syncDescriptor = posix::syncDescriptor,
    .closeDescriptor = posix::closeDescriptor,
    .copyDescriptor = posix::copyDescriptor,
    .streamOn = posix::streamOn,
};
