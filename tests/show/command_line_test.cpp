// The argument table and the benchmark flag: entry 1 of the system's
// argument list, exactly "-bmark".
#include "show/command_line.h"
#include "show/test_hooks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Reads args as the start-up does and gives the table it kept; the flag is
// put back off after.
struct Read {
    std::vector<std::string> pieces;
    bool benchmark;
};
Read readArgs(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    readCommandLine(static_cast<int>(argv.size()), argv.data());
    Read r{{}, benchmarkMode()};
    for (int i = 0; i < commandLine().table.count; ++i)
        r.pieces.emplace_back(commandLine().table.pieces[i]);
    setBenchmarkModeForTest(false);
    return r;
}
} // namespace

TEST(CommandLine, BenchmarkOnlyAsTheExactFirstArgument) {
    struct Case {
        std::vector<std::string> args;
        bool benchmark;
    };
    const Case cases[] = {
        {{"zyn"}, false},
        {{"zyn", "-bmark"}, true},
        {{"zyn", "-bmark", "--window"}, true},
        {{"C:\\Program Files\\zyn\\zyn.exe", "-bmark"}, true}, // a quoted path with a space is one entry
        {{"zyn", "--window", "-bmark"}, false},                // second argument: not recognised
        {{"zyn", "-BMARK"}, false},                            // case-sensitive
        {{"zyn", "-bmarkx"}, false},                           // exact
        {{"zyn", "-bmar"}, false},
        {{"zyn", ""}, false},                                  // an empty first argument ("")
        {{"zyn", " -bmark"}, false},                           // quoted with its space
        {{"zyn", "\"-bmark\""}, false},                        // quotes kept (\"-bmark\" on Windows)
        {{"zyn", "-bmark\t"}, false},
    };
    for (const Case& c : cases) {
        const Read r = readArgs(c.args);
        EXPECT_EQ(r.pieces, c.args) << "first argument: " << (c.args.size() > 1 ? c.args[1] : "none");
        EXPECT_EQ(r.benchmark, c.benchmark) << "first argument: " << (c.args.size() > 1 ? c.args[1] : "none");
    }
}

TEST(CommandLine, KeepsThe32FirstEntries) {
    std::vector<std::string> args = {"zyn", "-bmark"};
    for (int i = 2; i < 41; ++i)
        args.push_back("a" + std::to_string(i));
    const Read r = readArgs(args);
    ASSERT_EQ(r.pieces.size(), static_cast<size_t>(argumentTableSize));
    EXPECT_EQ(r.pieces.back(), "a31");
    EXPECT_TRUE(r.benchmark);
}
