// Children on Windows: CreateProcessW with an argument list quoted as the C
// runtime splits it, a bare name looked up on PATH (ffmpeg.exe). Each child
// joins a job object that ends it when this process ends, and its stderr goes
// to a temporary file that childMessage reads. A write to a child blocks in
// WriteFile: between 64 KiB pieces a quit signal stops it, but an encoder
// that takes nothing is not timed out (no stall deadline on Windows).
#include "platform/win32.h"

#include "platform/display.h"
#include "platform/files.h"
#include "platform/media_files.h"

#include <fcntl.h>
#include <io.h>

namespace {
// One argument as CommandLineToArgvW and the C runtime read it back:
// quoted when it holds a space, a tab or a quote, backslashes doubled
// before a quote.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::string systemMessage(DWORD code) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return "not found on PATH";
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s.empty() ? "Windows error " + std::to_string(code) : s;
}

// Every child is in this job; closing its last handle (our exit, however it
// comes) ends them.
HANDLE childJob() {
    static HANDLE job = [] {
        HANDLE j = CreateJobObjectW(nullptr, nullptr);
        if (j) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return j;
    }();
    return job;
}

void closeHandle(void*& handle) {
    if (handle)
        CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
}

// A temporary file for the child's stderr, gone when we close it.
HANDLE errorsFile(SECURITY_ATTRIBUTES* inherit) {
    wchar_t folder[MAX_PATH + 1] = L"";
    wchar_t name[MAX_PATH + 1] = L"";
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"zyn", 0, name))
        return INVALID_HANDLE_VALUE;
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}
} // namespace

bool startChild(ChildProcess& child, const std::vector<std::string>& args, ChildPipe pipe, std::string& error) {
    child = ChildProcess{};
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        error = systemMessage(GetLastError());
        return false;
    }
    const bool input = pipe == ChildPipe::Input;
    HANDLE own = input ? writeEnd : readEnd;
    HANDLE theirs = input ? readEnd : writeEnd;
    SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0); // ours alone
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    HANDLE errors = errorsFile(&inherit);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input ? theirs : nul;
    startup.hStdOutput = input ? nul : theirs;
    startup.hStdError = errors != INVALID_HANDLE_VALUE ? errors : GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            line += L' ';
        appendQuoted(line, wideOf(args[i]));
    }
    PROCESS_INFORMATION process{};
    // No application name: the first argument is looked up on PATH, with .exe.
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                                  &startup, &process);
    DWORD code = GetLastError();
    CloseHandle(theirs);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!started) {
        CloseHandle(own);
        if (errors != INVALID_HANDLE_VALUE)
            CloseHandle(errors);
        error = (args.empty() ? std::string("no program") : args[0]) + ": " + systemMessage(code);
        return false;
    }
    if (HANDLE job = childJob())
        AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    child.pid = static_cast<int>(process.dwProcessId);
    child.process = process.hProcess;
    child.errorsHandle = errors != INVALID_HANDLE_VALUE ? errors : nullptr;
    if (input) {
        child.pipeHandle = own;
    } else {
        // The reader takes a C runtime descriptor, as on Linux.
        child.output = _open_osfhandle(reinterpret_cast<intptr_t>(own), _O_RDONLY | _O_BINARY);
        if (child.output < 0)
            CloseHandle(own);
    }
    return true;
}

bool writeToChild(ChildProcess& child, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        if (quitSignalPending()) {
            child.interrupted = true;
            return false;
        }
        DWORD chunk = bytes > (1u << 16) ? (1u << 16) : static_cast<DWORD>(bytes);
        DWORD written = 0;
        if (!child.pipeHandle || !WriteFile(child.pipeHandle, p, chunk, &written, nullptr) || written == 0)
            return false; // the child has gone
        p += written;
        bytes -= written;
    }
    return true;
}

void askChildToStop(const ChildProcess& child) {
    if (child.process)
        TerminateProcess(child.process, 1);
}

void stopChild(ChildProcess& child, int) {
    askChildToStop(child);
    finishChild(child);
}

int finishChild(ChildProcess& child, int waitSeconds) {
    closeHandle(child.pipeHandle);
    if (child.output >= 0)
        _close(child.output);
    child.output = -1;
    if (!child.process)
        return -1;
    // In steps, so that a quit signal stops the wait at once.
    int status = -1;
    for (int waited = 0;; waited += 50) {
        if (WaitForSingleObject(child.process, 50) == WAIT_OBJECT_0) {
            DWORD code = 1;
            GetExitCodeProcess(child.process, &code);
            status = static_cast<int>(code);
            break;
        }
        if (quitSignalPending() || waited >= waitSeconds * 1000) {
            child.interrupted = quitSignalPending();
            TerminateProcess(child.process, 1);
            WaitForSingleObject(child.process, INFINITE);
            break;
        }
    }
    closeHandle(child.process);
    child.pid = -1;
    return status;
}

std::string childMessage(const ChildProcess& child) {
    if (!child.errorsHandle)
        return "";
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(child.errorsHandle, &size) || size.QuadPart <= 0)
        return "";
    const LONGLONG keep = size.QuadPart < 16384 ? size.QuadPart : 16384;
    std::string text(static_cast<size_t>(keep), '\0');
    OVERLAPPED at{};
    const LONGLONG from = size.QuadPart - keep;
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD got = 0;
    if (!ReadFile(child.errorsHandle, text.data(), static_cast<DWORD>(keep), &got, &at))
        got = 0;
    text.resize(got);
    return lastMeaningfulLine(text);
}

void releaseChild(ChildProcess& child) { closeHandle(child.errorsHandle); }
