// Files on Linux and other POSIX systems: UTF-8 names are the system's own.
// Lacks: nothing the show asks of it.
#include "platform/files/files_backend.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
namespace posix {

// Wraps stdio and POSIX calls and gathers them in the filesOps table, with names passed on byte
// for byte. createFileBeside and replaceFile work as a pair: a caller can write a complete file in
// the target's own folder, close it, then rename it over the target.
FILE* openFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Making an entry in a folder takes both write and search permission, so both are asked for.
bool folderWritable(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

FILE* createFileBeside(const std::string& path, std::string& temporary) {
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmp-XXXXXX";
    // sizeof counts the closing NUL, which mkstemp needs; it overwrites the six X's in this
    // buffer.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int fd = mkstemp(name.data());
    temporary = name.data();
    if (fd < 0)
        return nullptr;
    // mkstemp makes the file private; give it the usual mode under the umask.
    mode_t mask = umask(0);
    // The umask can only be read by setting it, so the old value goes straight back. With 022 the
    // file gets 0666 & ~022 = 0644.
    umask(mask);
    FILE* file = fchmod(fd, 0666 & ~mask) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        // close and unlink may change errno, so the first failure's value is kept for the caller.
        int err = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = err;
    }
    return file;
}

bool replaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void removeFile(const std::string& path) { unlink(path.c_str()); }

std::filesystem::path pathOf(const std::string& utf8) { return std::filesystem::path(utf8); }
std::string utf8Of(const std::filesystem::path& path) { return path.string(); }

bool stderrIsTerminal() { return isatty(2) != 0; }
uint32_t processId() { return static_cast<uint32_t>(getpid()); }

} // namespace posix
} // namespace

const FilesBackendOps filesOps = {
    .open = posix::openFile,
    .isFolder = posix::isFolder,
    .folderWritable = posix::folderWritable,
    .createBeside = posix::createFileBeside,
    .replace = posix::replaceFile,
    .remove = posix::removeFile,
    .pathOf = posix::pathOf,
    .utf8Of = posix::utf8Of,
    .stderrIsTerminal = posix::stderrIsTerminal,
    .processId = posix::processId,
};
