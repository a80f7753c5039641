// Children on Windows: CreateProcessW with an argument list quoted as the C
// runtime splits it, a bare name looked up on PATH (ffmpeg.exe), in a process
// group of its own (so Ctrl-Break can ask it to stop, and Ctrl-C at the
// console reaches only the show), with a stop event of its own that zyn's own
// children wait on (it reaches them without a console too). Each child joins a job object that ends it
// when this process ends, and its stderr goes to a temporary file that
// childMessage reads. Its stdin or stdout is a named pipe whose own end is
// read and written overlapped, so every wait has a deadline: a quit signal
// stops it, an encoder that takes nothing for childStallSeconds is a failure,
// and several children are waited on at once (WaitForMultipleObjects).
// Lacks: a program other than zyn (the encoder) that is not on this console
// is not asked to stop (it sees its stdin close), only ended after the grace.
#include "platform/win32.h"

#include "platform/child_process/child_process_backend.h"
#include "platform/display/display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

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

void closeHandle(HANDLE& handle) {
    if (handle && handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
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
using Clock = std::chrono::steady_clock;

// What a read brings is kept here until the caller takes it.
constexpr DWORD readBufferBytes = 1u << 20;
// The pipe's buffer each way: a frame in a few pieces.
constexpr DWORD pipeBufferBytes = 1u << 20;
// A write goes out in pieces of this size; each piece that completes counts
// as progress for the stall deadline.
constexpr DWORD writePieceBytes = 1u << 18;
} // namespace

struct ChildSystem {
    HANDLE process = nullptr;
    HANDLE pipe = nullptr;   // our end of its stdin or stdout, overlapped
    HANDLE event = nullptr;  // signalled when the pipe's read or write is done
    HANDLE errors = nullptr; // the temporary file of its stderr
    HANDLE stop = nullptr;   // set to ask it to stop (run_end_win32.cpp)
    OVERLAPPED io{};
    bool feeding = false;    // we write its stdin (ChildPipe::Input)
    bool pending = false;    // a read into buffer is under way
    bool ended = false;      // its stdout closed
    std::vector<char> buffer;
    size_t have = 0, at = 0; // buffer[at, have) is read and not yet taken
    ~ChildSystem();
};

namespace {
// Ends the read under way (its buffer must not be freed under it) and
// closes our end of the pipe.
void closePipe(ChildSystem& s) {
    if (s.pipe && s.pending) {
        CancelIoEx(s.pipe, &s.io);
        DWORD n = 0;
        GetOverlappedResult(s.pipe, &s.io, &n, TRUE);
    }
    s.pending = false;
    s.ended = true;
    s.have = s.at = 0;
    closeHandle(s.pipe);
}

// Completes the read under way if it is done within ms: false while it is
// still under way.
bool settleRead(ChildSystem& s, DWORD ms) {
    if (!s.pending)
        return true;
    if (WaitForSingleObject(s.event, ms) != WAIT_OBJECT_0)
        return false;
    DWORD n = 0;
    if (GetOverlappedResult(s.pipe, &s.io, &n, FALSE)) {
        s.have = n;
        s.at = 0;
    } else if (GetLastError() == ERROR_IO_INCOMPLETE) {
        return false;
    } else {
        s.ended = true; // ERROR_BROKEN_PIPE: the child closed its stdout
    }
    s.pending = false;
    return true;
}

// Starts a read when nothing is kept and none is under way.
void startRead(ChildSystem& s) {
    if (!s.pipe) {
        s.ended = true;
        return;
    }
    if (s.pending || s.ended || s.at < s.have)
        return;
    s.have = s.at = 0;
    ResetEvent(s.event);
    s.io = OVERLAPPED{};
    s.io.hEvent = s.event;
    // Done at once or under way, the event says when it is done.
    if (ReadFile(s.pipe, s.buffer.data(), readBufferBytes, nullptr, &s.io) || GetLastError() == ERROR_IO_PENDING)
        s.pending = true;
    else
        s.ended = true;
}

bool ended(HANDLE process) { return !process || WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

// A pipe name nobody else holds: this process, a serial and the clock.
// FILE_FLAG_FIRST_PIPE_INSTANCE and a single instance keep another process
// from making or joining it.
std::wstring pipeName() {
    static LONG serial = 0;
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    wchar_t name[96];
    std::swprintf(name, 96, L"\\\\.\\pipe\\zyn-%lu-%ld-%llx", GetCurrentProcessId(), InterlockedIncrement(&serial),
                  static_cast<unsigned long long>(counter.QuadPart));
    return name;
}
} // namespace

ChildSystem::~ChildSystem() {
    closePipe(*this);
    closeHandle(event);
    closeHandle(errors);
    closeHandle(stop);
    closeHandle(process);
}

namespace {
namespace win32 {

bool startChild(ChildProcess& child, const std::vector<std::string>& args, ChildPipe pipe, std::string& error) {
    child = ChildProcess{};
    auto sys = std::make_shared<ChildSystem>();
    child.system = sys;
    ChildSystem& s = *sys;
    s.feeding = pipe == ChildPipe::Input;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const std::wstring name = pipeName();
    s.pipe = CreateNamedPipeW(name.c_str(),
                              (s.feeding ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) | FILE_FLAG_OVERLAPPED |
                                  FILE_FLAG_FIRST_PIPE_INSTANCE,
                              PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                              pipeBufferBytes, pipeBufferBytes, 0, nullptr);
    if (s.pipe == INVALID_HANDLE_VALUE) {
        s.pipe = nullptr;
        error = systemMessage(GetLastError());
        return false;
    }
    s.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE theirs = CreateFileW(name.c_str(), s.feeding ? GENERIC_READ : GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                                0, nullptr);
    if (theirs == INVALID_HANDLE_VALUE || !s.event) {
        error = systemMessage(GetLastError());
        closeHandle(theirs);
        return false;
    }
    // The child's end is open already: the pipe is connected.
    OVERLAPPED connect{};
    connect.hEvent = s.event;
    if (!ConnectNamedPipe(s.pipe, &connect) && GetLastError() == ERROR_IO_PENDING) {
        DWORD n = 0;
        GetOverlappedResult(s.pipe, &connect, &n, TRUE);
    }
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    s.errors = errorsFile(&inherit);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = s.feeding ? theirs : nul;
    startup.hStdOutput = s.feeding ? nul : theirs;
    startup.hStdError = s.errors != INVALID_HANDLE_VALUE ? s.errors : GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            line += L' ';
        appendQuoted(line, wideOf(args[i]));
    }
    PROCESS_INFORMATION process{};
    // zyn is a windowed program: without a console of its own (not started
    // from one) a console child would open a console window of its own.
    DWORD flags = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP;
    if (!GetConsoleWindow())
        flags |= CREATE_NO_WINDOW;
    // No application name: the first argument is looked up on PATH, with .exe.
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                                  &process);
    DWORD code = GetLastError();
    CloseHandle(theirs);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (s.errors == INVALID_HANDLE_VALUE)
        s.errors = nullptr;
    else // the next child must not inherit this one's stderr
        SetHandleInformation(s.errors, HANDLE_FLAG_INHERIT, 0);
    if (!started) {
        error = (args.empty() ? std::string("no program") : args[0]) + ": " + systemMessage(code);
        return false;
    }
    if (HANDLE job = childJob())
        AssignProcessToJobObject(job, process.hProcess);
    // Made before it runs, so that it finds the event when it starts.
    s.stop = CreateEventW(nullptr, TRUE, FALSE, stopEventName(process.dwProcessId).c_str());
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    child.pid = static_cast<int>(process.dwProcessId);
    s.process = process.hProcess;
    if (!s.feeding)
        s.buffer.resize(readBufferBytes);
    return true;
}

bool writeToChild(ChildProcess& child, const void* data, size_t bytes) {
    ChildSystem* s = child.system.get();
    if (!s || !s->pipe || !s->feeding)
        return false;
    const char* p = static_cast<const char*>(data);
    auto lastProgress = Clock::now();
    while (bytes > 0) {
        if (quitSignalPending()) {
            child.interrupted = true;
            return false;
        }
        const DWORD piece = bytes > writePieceBytes ? writePieceBytes : static_cast<DWORD>(bytes);
        ResetEvent(s->event);
        s->io = OVERLAPPED{};
        s->io.hEvent = s->event;
        if (!WriteFile(s->pipe, p, piece, nullptr, &s->io) && GetLastError() != ERROR_IO_PENDING)
            return false; // the child has gone
        // Waited for in steps, so that a quit signal or the deadline ends it.
        while (WaitForSingleObject(s->event, 50) != WAIT_OBJECT_0) {
            const bool quit = quitSignalPending();
            if (quit || Clock::now() - lastProgress > std::chrono::seconds(childStallSeconds)) {
                DWORD n = 0;
                CancelIoEx(s->pipe, &s->io);
                GetOverlappedResult(s->pipe, &s->io, &n, TRUE);
                (quit ? child.interrupted : child.stalled) = true;
                return false;
            }
        }
        DWORD written = 0;
        if (!GetOverlappedResult(s->pipe, &s->io, &written, FALSE) || written == 0)
            return false;
        p += written;
        bytes -= written;
        lastProgress = Clock::now();
    }
    return true;
}

int64_t readFromChild(ChildProcess& child, void* buffer, size_t bytes, int waitMs) {
    ChildSystem* s = child.system.get();
    if (!s || s->feeding)
        return -1;
    const auto until = Clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    for (;;) {
        if (s->at < s->have) {
            const size_t n = std::min(bytes, s->have - s->at);
            std::memcpy(buffer, s->buffer.data() + s->at, n);
            s->at += n;
            return static_cast<int64_t>(n);
        }
        startRead(*s);
        if (s->ended)
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (!settleRead(*s, static_cast<DWORD>(std::clamp<long long>(left, 0, 50))) &&
            (left <= 0 || quitSignalPending()))
            return 0;
    }
}

void waitForChildren(const std::vector<ChildProcess*>& children, int waitMs, std::vector<bool>& ready) {
    ready.assign(children.size(), false);
    std::vector<HANDLE> events;
    std::vector<size_t> owners;
    bool any = false;
    for (size_t k = 0; k < children.size(); ++k) {
        ChildSystem* s = children[k]->system.get();
        if (!s || s->feeding) {
            ready[k] = any = true;
            continue;
        }
        startRead(*s);
        if (s->ended || s->at < s->have || settleRead(*s, 0)) {
            ready[k] = any = true;
        } else if (events.size() < MAXIMUM_WAIT_OBJECTS) {
            events.push_back(s->event);
            owners.push_back(k);
        }
    }
    if (any || events.empty())
        return;
    WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                           static_cast<DWORD>(std::max(0, waitMs)));
    for (size_t e = 0; e < owners.size(); ++e)
        ready[owners[e]] = settleRead(*children[owners[e]]->system, 0);
}

void closeChildOutput(ChildProcess& child) {
    if (child.system && !child.system->feeding)
        closePipe(*child.system);
}

void askChildToStop(const ChildProcess& child) {
    // Only a child that still runs: its id may be another's once it ended.
    if (!child.system || child.pid <= 0 || ended(child.system->process))
        return;
    GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(child.pid));
    if (child.system->stop)
        SetEvent(child.system->stop);
}

void stopChild(ChildProcess& child, int graceMs) {
    ChildSystem* s = child.system.get();
    if (!s)
        return;
    closePipe(*s);
    if (s->process && !ended(s->process)) {
        win32::askChildToStop(child);
        if (WaitForSingleObject(s->process, static_cast<DWORD>(std::max(0, graceMs))) != WAIT_OBJECT_0) {
            TerminateProcess(s->process, 1);
            WaitForSingleObject(s->process, INFINITE);
        }
    }
    closeHandle(s->process);
    child.pid = -1;
}

int finishChild(ChildProcess& child, int waitSeconds) {
    ChildSystem* s = child.system.get();
    if (!s || !s->process)
        return -1;
    closePipe(*s);
    // In steps, so that a quit signal stops the wait at once.
    const auto until = Clock::now() + std::chrono::seconds(waitSeconds);
    while (WaitForSingleObject(s->process, 50) != WAIT_OBJECT_0) {
        if (quitSignalPending() || Clock::now() >= until) {
            child.interrupted = quitSignalPending();
            win32::stopChild(child, childGraceMs);
            return -1;
        }
    }
    DWORD code = 1;
    GetExitCodeProcess(s->process, &code);
    closeHandle(s->process);
    child.pid = -1;
    return static_cast<int>(code);
}

std::string childMessage(const ChildProcess& child) {
    HANDLE errors = child.system ? child.system->errors : nullptr;
    if (!errors)
        return "";
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(errors, &size) || size.QuadPart <= 0)
        return "";
    const LONGLONG keep = size.QuadPart < 16384 ? size.QuadPart : 16384;
    std::string text(static_cast<size_t>(keep), '\0');
    OVERLAPPED at{};
    const LONGLONG from = size.QuadPart - keep;
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD got = 0;
    if (!ReadFile(errors, text.data(), static_cast<DWORD>(keep), &got, &at))
        got = 0;
    text.resize(got);
    return lastMeaningfulLine(text);
}

void releaseChild(ChildProcess& child) {
    win32::stopChild(child, childGraceMs);
    if (child.system)
        closeHandle(child.system->errors);
}

std::string ownProgramPath(std::string& error) {
    std::vector<wchar_t> path(32768);
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) {
        error = systemMessage(GetLastError());
        return "";
    }
    return utf8OfWide(path.data());
}

uint64_t availableMemoryMegabytes() {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    return GlobalMemoryStatusEx(&memory) ? memory.ullAvailPhys / (1024 * 1024) : 0;
}

void setChildEnvironmentDefault(const char* name, const std::string& value) {
    // Children get the system's environment block, which this changes (the C
    // runtime's own copy is left as it is).
    const std::wstring wide = wideOf(name);
    if (GetEnvironmentVariableW(wide.c_str(), nullptr, 0) == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        SetEnvironmentVariableW(wide.c_str(), wideOf(value).c_str());
}

} // namespace win32
} // namespace

const ChildProcessBackendOps childProcessOps = {
    .startChild = win32::startChild,
    .writeToChild = win32::writeToChild,
    .readFromChild = win32::readFromChild,
    .waitForChildren = win32::waitForChildren,
    .closeChildOutput = win32::closeChildOutput,
    .askChildToStop = win32::askChildToStop,
    .stopChild = win32::stopChild,
    .finishChild = win32::finishChild,
    .childMessage = win32::childMessage,
    .releaseChild = win32::releaseChild,
    .ownProgramPath = win32::ownProgramPath,
    .availableMemoryMegabytes = win32::availableMemoryMegabytes,
    .setChildEnvironmentDefault = win32::setChildEnvironmentDefault,
};
