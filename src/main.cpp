// zyn: the show's entry point. Everything lives in the library.
#include "record/record.h"
#include "show/options.h"
#include "show/startup.h"
#include "platform/command_line.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    useSystemConsole();             // Windows: the console it was started from, in UTF-8
    useSystemArguments(argc, argv); // Windows: the UTF-8 list of its own quoting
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
    if (offlineRun(options))
        return runOfflineShow(argc, argv, options);
    return runShow(argc, argv, options);
}
