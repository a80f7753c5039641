// The Windows command line: the argument list as Windows quotes it, in
// UTF-8; the starter's console for a windowed program. Lacks: nothing the
// show asks of it.
#include "platform/win32.h"

#include "platform/program_entry/program_entry_backend.h"

#include <shellapi.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
namespace win32 {

namespace {
// The argument list as the program keeps it (it lives until the process
// ends), and the console's code page to give back at the exit.
struct SystemArguments {
    std::vector<std::string> strings;
    std::vector<char*> pointers;
    UINT savedOutputCodePage = 0;
};
SystemArguments systemArguments;

void restoreOutputCodePage() { SetConsoleOutputCP(systemArguments.savedOutputCodePage); }

// A handle the starter gave the process: a file, a pipe or a console.
bool handedOver(DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}
} // namespace

void useSystemConsole() {
    const bool out = handedOver(STD_OUTPUT_HANDLE), err = handedOver(STD_ERROR_HANDLE);
    if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out)
            std::freopen("CONOUT$", "w", stdout);
        if (!err)
            std::freopen("CONOUT$", "w", stderr);
    }
    const UINT codePage = GetConsoleOutputCP(); // 0 without a console
    if (codePage && codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        systemArguments.savedOutputCodePage = codePage;
        std::atexit(restoreOutputCodePage);
    }
}

void useSystemArguments(int& argc, char**& argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return;
    SystemArguments& a = systemArguments;
    a.strings.clear();
    for (int i = 0; i < count; ++i)
        a.strings.push_back(utf8OfWide(wide[i]));
    LocalFree(wide);
    a.pointers.clear();
    for (std::string& s : a.strings)
        a.pointers.push_back(s.data());
    a.pointers.push_back(nullptr);
    argc = count;
    argv = a.pointers.data();
}

int endOfProgram(int status) { return status; }

} // namespace win32
} // namespace

const ProgramEntryBackendOps programEntryOps = {
    .useSystemArguments = win32::useSystemArguments,
    .useSystemConsole = win32::useSystemConsole,
    .endOfProgram = win32::endOfProgram,
};
