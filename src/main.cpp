// zyn: the show's entry point. Everything lives in the library.
#include "platform/program_entry/program_entry.h"
#include "platform/run_end/run_end.h"
#include "record/record.h"
#include "show/command_line.h"
#include "show/options.h"
#include "show/report.h"
#include "show/startup.h"

#include <cstdio>
#include <new>
#include <string>
#include <system_error>

namespace {
// The run, after the command line: the show, or an off-line run.
int run(const ShowOptions& options) {
    if (offlineRun(options))
        return runOfflineShow(options);
    return runShow(options);
}

// A run that ran out of memory (an allocation, or a thread the system could
// not start) ends with one line, and the report where one was asked for.
int outOfMemory(const ShowOptions& options, const char* what) {
    std::fprintf(stderr, "zyn: not enough memory: %s\n", what);
    noteEndReason(EndReason::Failure);
    try {
        writeRunReport(options.reportPath, offlineRun(options) ? "record" : options.headless ? "headless" : "window");
    } catch (const std::exception&) {
    }
    return 1;
}
int runZyn(int argc, char** argv) {
    useSystemConsole();             // Windows: the console it was started from, in UTF-8
    useSystemArguments(argc, argv); // Windows: the UTF-8 list of its own quoting
    readCommandLine(argc, argv);    // the argument table and the benchmark flag, once
    ShowOptions options;
    std::string message;
    switch (parseOptions(argc, argv, options, message)) {
    case OptionsResult::Help:
        std::fputs(helpText(), stdout);
        return 0;
    case OptionsResult::Version:
        std::printf("zyn %s\n", ZYN_VERSION);
        return 0;
    case OptionsResult::Error:
        std::fprintf(stderr, "zyn: %s\n", message.c_str());
        return 2;
    case OptionsResult::Run:
        break;
    }
    try {
        return run(options);
    } catch (const std::bad_alloc&) {
        return outOfMemory(options, "an allocation failed");
    } catch (const std::system_error& e) {
        if (e.code() != std::errc::resource_unavailable_try_again && e.code() != std::errc::not_enough_memory)
            throw;
        return outOfMemory(options, "the system could start no more threads");
    }
}
} // namespace

int main(int argc, char** argv) { return endOfProgram(runZyn(argc, argv)); }
