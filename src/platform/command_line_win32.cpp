// The Windows command line: the raw line for the designed splitter, and the
// argument list as Windows quotes it, in UTF-8.
#include "platform/win32.h"

#include "platform/command_line.h"

#include <shellapi.h>
#include <vector>

namespace {
struct SystemArguments {
    std::vector<std::string> strings;
    std::vector<char*> pointers;
    std::string raw;
};
SystemArguments systemArguments;
} // namespace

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

// The argument table points into this copy for the rest of the run.
char* rawCommandLineCopy() {
    systemArguments.raw = GetCommandLineA();
    return systemArguments.raw.data();
}
