// PNG through stb's writer with zlib's deflate, and children started with
// CreateProcessW and an argument list quoted as the C runtime splits it.
#include "platform/win32.h"

#include "platform/files.h"
#include "platform/media_files.h"

#include <cstdlib>
#include <zlib.h>

namespace {
// stb hands its image data here instead of to its own deflate; the result is
// freed with STBIW_FREE (free).
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int) {
    // compressBound gives the worst-case size for this length, so compress2 cannot run out of
    // room. After the call, size holds the bytes really used.
    uLongf size = compressBound(static_cast<uLong>(length));
    unsigned char* out = static_cast<unsigned char*>(std::malloc(size));
    // The fastest deflate: a recording writes thousands of frames.
    if (!out || compress2(out, &size, data, static_cast<uLong>(length), 1) != Z_OK) {
        // Reached when malloc failed as well; free accepts null then.
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}
} // namespace

// Has to be defined before the header is included with its implementation switched on, or stb
// falls back to its own deflate.
#define STBIW_ZLIB_COMPRESS zlibCompress
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {
struct PngSink {
    FILE* file;
    bool failed;
};
// stb's callback returns nothing, so a short write can only be reported through the sink's flag,
// which writePngFile checks once encoding has ended.
void writeToFile(void* context, void* data, int size) {
    PngSink& sink = *static_cast<PngSink*>(context);
    if (std::fwrite(data, 1, static_cast<size_t>(size), sink.file) != static_cast<size_t>(size))
        sink.failed = true;
}
} // namespace

bool writePngFile(const std::string& path, const uint8_t* rgba, int width, int height) {
    FILE* file = openFile(path, "wb");
    if (!file)
        return false;
    PngSink sink{file, false};
    // Two separate failures: stb returns 0 when it cannot encode, while a disk error shows only in
    // sink.failed.
    bool ok = stbi_write_png_to_func(writeToFile, &sink, width, height, 4, rgba, width * 4) != 0 && !sink.failed;
    // The earlier result stands last in the condition so that the flush runs even after a failure.
    // The fclose below comes first for the same reason: the file is closed on every path.
    ok = std::fflush(file) == 0 && !std::ferror(file) && ok;
    return std::fclose(file) == 0 && ok;
}

namespace {
// One argument as CommandLineToArgvW and the C runtime read it back:
// quoted when it holds a space, a tab or a quote, backslashes doubled
// before a quote.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    // An empty argument must not take this way out: it would vanish from the line, whereas the
    // quoted path writes it as "".
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    // Counts a run of backslashes, held back until the next character shows whether they need
    // doubling.
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A backslash is special only before a quote. One backslash and a quote become three
        // backslashes and the quote: two read back as one, the third escapes the quote. Before any
        // other character the run is written unchanged.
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
    // System messages end in a full stop and a line break; these are cut so that the text fits
    // inside a one-line error.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s.empty() ? "Windows error " + std::to_string(code) : s;
}
} // namespace

bool startChild(ChildProcess& child, const std::vector<std::string>& args, bool quiet, std::string& error) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        error = systemMessage(GetLastError());
        return false;
    }
    // If the child inherited this end too, it would hold its own stdin open and never see end of
    // input after finishChild closes ours.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0); // ours alone
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (quiet)
        nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                          nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = quiet && nul != INVALID_HANDLE_VALUE ? nul : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // CreateProcessW takes one command line rather than a list, and may write into it, hence a
    // mutable string.
    std::wstring line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            line += L' ';
        appendQuoted(line, wideOf(args[i]));
    }
    PROCESS_INFORMATION process{};
    // No application name: the first argument is looked up on PATH, with .exe.
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process);
    // Read before the CloseHandle calls, which could replace the error code.
    DWORD code = GetLastError();
    // The child has its own copy by now. With ours closed, a write fails once the child is gone
    // instead of waiting on a pipe nobody reads.
    CloseHandle(readEnd);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!started) {
        CloseHandle(writeEnd);
        error = args[0] + ": " + systemMessage(code);
        return false;
    }
    // The thread handle is not needed; the process handle is kept for waiting, and finishChild
    // closes it.
    CloseHandle(process.hThread);
    child.pid = static_cast<int>(process.dwProcessId);
    child.process = process.hProcess;
    child.inputHandle = writeEnd;
    return true;
}

bool startChildReading(ChildProcess&, const std::vector<std::string>& args, std::string& error) {
    error = args.empty() ? "no program" : args[0] + ": reading a child's output is not built for Windows";
    return false;
}

bool writeToChild(ChildProcess& child, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        // WriteFile counts in 32 bits, so large buffers go out in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three writes.
        DWORD chunk = bytes > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes);
        DWORD written = 0;
        if (!WriteFile(child.inputHandle, p, chunk, &written, nullptr) || written == 0)
            return false; // the child has gone
        p += written;
        bytes -= written;
    }
    return true;
}

int finishChild(ChildProcess& child) {
    // Closing the pipe comes before the wait: a child that reads until end of input would
    // otherwise never finish, and the wait has no time limit.
    if (child.inputHandle)
        CloseHandle(child.inputHandle);
    child.inputHandle = nullptr;
    if (!child.process)
        return -1;
    WaitForSingleObject(child.process, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.process, &status);
    CloseHandle(child.process);
    child.process = nullptr;
    child.pid = -1;
    return static_cast<int>(status);
}

int stopChild(ChildProcess& child) {
    // TerminateProcess only starts the ending; finishChild then waits for it and closes the
    // handles.
    if (child.process)
        TerminateProcess(child.process, 1);
    return finishChild(child);
}

int runProgram(const std::vector<std::string>& args, bool quiet, std::string& error) {
    ChildProcess child;
    if (!startChild(child, args, quiet, error))
        return -1;
    // Nothing is written to the child, so closing its pipe here gives it an empty standard input.
    return finishChild(child);
}
