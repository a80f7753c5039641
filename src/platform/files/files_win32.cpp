// Files on Windows: every name goes to the wide-character calls. Also the
// UTF-8 <-> wide conversions that every Win32 backend shares (win32.h).
// Lacks: nothing the show asks of it.
#include "platform/win32.h"

#include "platform/files/files_backend.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>

// Converts names between UTF-8 and wide characters and builds the Windows filesOps table on those
// conversions. Paths are widened just before each system call, and where a Win32 failure has to be
// reported, setErrnoFromSystem turns it into errno. createFileBeside makes the exclusive temporary
// file that replaceFile can later move over its target; folderWritable uses the same creation as a
// probe.
std::wstring wideOf(const std::string& utf8) {
    if (utf8.empty())
        return {};
    // The first call only measures. The length is passed explicitly, so n counts no terminator.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string utf8OfWide(const wchar_t* wide) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // With length -1 the count includes the terminator: 0 is a failure and 1 an empty string. For
    // "abc" n is 4, the string holds 3, and the second call's NUL lands on the string's own
    // terminator.
    if (n <= 1)
        return {};
    std::string utf8(static_cast<size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

namespace {
namespace win32 {

// errno for the few system errors the show's messages name.
void setErrnoFromSystem() {
    // Must run before any other system call can replace the last error.
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO; break;
    }
}

FILE* openFile(const std::string& path, const char* mode) {
    return _wfopen(wideOf(path).c_str(), wideOf(mode).c_str());
}

bool isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderWritable(const std::string& folder) {
    if (!isFolder(folder))
        return false;
    std::string probe;
    // The win32 versions of createFileBeside and removeFile are defined further down, so these two
    // calls reach the global ones and come back through filesOps.
    FILE* file = createFileBeside(folder + "\\zyn-probe", probe);
    if (!file)
        return false;
    // The probe was opened without sharing, so it has to be closed before it can be deleted.
    std::fclose(file);
    removeFile(probe);
    return true;
}

// CREATE_NEW refuses a name that exists, so a name someone guessed only
// costs another try.
FILE* createFileBeside(const std::string& path, std::string& temporary) {
    static uint32_t serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        char suffix[64];
        // Process id, serial and the counter's low 24 bits, all in hex: id 0x1a2c, serial 1 and
        // counter 0x12345678 give ".tmp-1a2c1345678". The serial changes on every try, even if the
        // counter has not moved.
        std::snprintf(suffix, sizeof suffix, ".tmp-%lx%x%llx", GetCurrentProcessId(), ++serial,
                      static_cast<unsigned long long>(counter.QuadPart) & 0xFFFFFFull);
        temporary = path + suffix;
        HANDLE handle = CreateFileW(wideOf(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            // Only a name already taken is worth another try; any other error would just repeat.
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            setErrnoFromSystem();
            return nullptr;
        }
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
        FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        if (!file) {
            // Once _open_osfhandle succeeds the descriptor owns the handle, so exactly one of the
            // two is closed. The delete comes after that, because the unshared handle would block
            // it.
            if (fd >= 0)
                _close(fd);
            else
                CloseHandle(handle);
            DeleteFileW(wideOf(temporary).c_str());
            errno = EIO;
        }
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

bool replaceFile(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
    if (MoveFileExW(wideOf(from).c_str(), wideOf(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    setErrnoFromSystem();
    return false;
}

void removeFile(const std::string& path) { DeleteFileW(wideOf(path).c_str()); }

std::filesystem::path pathOf(const std::string& utf8) { return std::filesystem::path(wideOf(utf8)); }
std::string utf8Of(const std::filesystem::path& path) { return utf8OfWide(path.c_str()); }

bool stderrIsTerminal() { return GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR; }
uint32_t processId() { return GetCurrentProcessId(); }

} // namespace win32
} // namespace

// Designated initialisers must keep the order of the fields in FilesBackendOps.
const FilesBackendOps filesOps = {
    .open = win32::openFile,
    .isFolder = win32::isFolder,
    .folderWritable = win32::folderWritable,
    .createBeside = win32::createFileBeside,
    .replace = win32::replaceFile,
    .remove = win32::removeFile,
    .pathOf = win32::pathOf,
    .utf8Of = win32::utf8Of,
    .stderrIsTerminal = win32::stderrIsTerminal,
    .processId = win32::processId,
};
