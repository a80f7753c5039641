// Outputs on Windows: names go to the wide-character calls, a partial file
// beside the target is renamed over it (MoveFileExW), and a partial whose
// process no longer runs is removed. Lacks symlinks and device nodes to
// follow: a name is a file, a folder or nothing yet, and only standard
// output ("-", /dev/stdout) is a stream. The policy over these
// steps is output_file.cpp.
#include "platform/win32.h"

#include "platform/files/files.h"
#include "platform/output_file/output_file_backend.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <sys/stat.h>
#include <vector>

namespace {
namespace win32 {

namespace {
bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isStandardOutput(const std::string& path) { return path == "/dev/stdout" || path == "-"; }
} // namespace

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    // "C:\x" keeps its root, "\x" too.
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string outputNameKey(const std::string& path) {
    std::wstring wide = wideOf(path);
    for (wchar_t& c : wide)
        if (c == L'\\')
            c = L'/';
    // The system's own case mapping, as its file names use it.
    if (!wide.empty())
        CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return utf8OfWide(wide.c_str());
}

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
    std::string path = utf8Of((ec ? pathOf(given) : absolute).lexically_normal());
    while (path.size() > 3 && isSeparator(path.back()))
        path.pop_back();
    t.path = path;
    DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        t.kind = OutputKind::Missing;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        t.kind = OutputKind::Folder;
    else
        t.kind = OutputKind::File;
    return t;
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pathIn(const std::string& folder, const std::string& name) {
    return folder + (isSeparator(folder.back()) ? "" : "\\") + name;
}

FolderState folderState(const std::string& folder) {
    DWORD attributes = GetFileAttributesW(wideOf(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FolderState::Missing;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FolderState::NotFolder;
    return folderWritable(folder) ? FolderState::Writable : FolderState::ReadOnly;
}

bool processRuns(uint32_t pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // not ours to ask: left alone
    DWORD code = 0;
    bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

int openStreamDescriptor(const std::string& path) {
    int fd = isStandardOutput(path) ? _dup(1) : _wopen(wideOf(path).c_str(), _O_WRONLY | _O_BINARY);
    if (fd >= 0)
        _setmode(fd, _O_BINARY);
    return fd;
}

int createExclusive(const std::string& path) {
    return _wopen(wideOf(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int64_t writeSome(int fd, const void* data, size_t bytes) {
    int n = _write(fd, data, bytes > (1u << 30) ? (1u << 30) : static_cast<unsigned>(bytes));
    return n > 0 ? n : -1;
}

bool syncDescriptor(int fd) { return _commit(fd) == 0; }

bool closeDescriptor(int fd) { return _close(fd) == 0; }

int copyDescriptor(int fd) { return _dup(fd); }

FILE* streamOn(int fd) { return _fdopen(fd, "wb"); }

} // namespace win32
} // namespace

const OutputFileBackendOps outputFileOps = {
    .resolveOutput = win32::resolveOutput,
    .folderOf = win32::folderOf,
    .outputNameKey = win32::outputNameKey,
    .baseNameOf = win32::baseNameOf,
    .pathIn = win32::pathIn,
    .folderState = win32::folderState,
    .processRuns = win32::processRuns,
    .openStreamDescriptor = win32::openStreamDescriptor,
    .createExclusive = win32::createExclusive,
    .writeSome = win32::writeSome,
    .syncDescriptor = win32::syncDescriptor,
    .closeDescriptor = win32::closeDescriptor,
    .copyDescriptor = win32::copyDescriptor,
    .streamOn = win32::streamOn,
};
