/*
 * Builds an argc/argv pair from plain strings and runs both parsing steps on it.
 */
#include "support/parse.h"

#include "show/command_line.h"
#include "show/test_hooks.h"

// The name goes in before argv is filled: a later insert would invalidate the pointers into args.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "zyn");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // Read before readCommandLine can change it.
    const bool benchmarkBefore = benchmarkMode();
    readCommandLine(static_cast<int>(argv.size()), argv.data());
    Parsed p;
    p.result = parseOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.message);
    setBenchmarkModeForTest(benchmarkBefore);
    return p;
}
