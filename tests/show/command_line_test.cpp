// The raw command-line splitter and the benchmark flag.
#include "show/command_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
struct SplitCase {
    const char* line;
    std::vector<std::string> pieces;
    int32_t benchmark;
};

std::vector<std::string> split(const char* text, ArgumentTable& table, std::string& buffer) {
    buffer = text;
    splitCommandLine(buffer.data(), table);
    std::vector<std::string> out;
    for (int i = 0; i < table.count; ++i)
        out.emplace_back(table.pieces[i]);
    return out;
}
} // namespace

TEST(CommandLine, SplitsAtEverySpaceOnly) {
    const SplitCase cases[] = {
        {"zyn", {"zyn"}, 0},
        {"zyn -bmark", {"zyn", "-bmark"}, 1},
        {"zyn -bmark extra", {"zyn", "-bmark", "extra"}, 1},
        {"zyn --window -bmark", {"zyn", "--window", "-bmark"}, 0},   // second argument: not recognised
        {"zyn -BMARK", {"zyn", "-BMARK"}, 0},                        // case-sensitive
        {"zyn -bmarkx", {"zyn", "-bmarkx"}, 0},                      // exact
        {"zyn  -bmark", {"zyn", "", "-bmark"}, 0},                   // two spaces: empty first argument
        {"zyn -bmark ", {"zyn", "-bmark", ""}, 1},                   // trailing space: empty last piece
        {"\"C:\\my demos\\zyn.exe\" -bmark", {"\"C:\\my", "demos\\zyn.exe\"", "-bmark"}, 0}, // quotes mean nothing
        {"zyn\t-bmark", {"zyn\t-bmark"}, 0},                         // a tab does not separate
        {"", {""}, 0},
    };
    for (const SplitCase& c : cases) {
        ArgumentTable table{};
        std::string buffer;
        EXPECT_EQ(split(c.line, table, buffer), c.pieces) << "line: " << c.line;
        EXPECT_EQ(benchmarkFlagOf(table), c.benchmark) << "line: " << c.line;
    }
}

TEST(CommandLine, DropsPiecesBeyondTheTable) {
    // 40 spaces: 41 pieces, of which the table keeps the first 32. The buffer
    // is guarded on both sides of the table to catch a write past its end.
    struct Guarded {
        ArgumentTable table;
        char* guard[4];
    } g{};
    for (char*& p : g.guard)
        p = reinterpret_cast<char*>(0x1234);
    std::string line = "zyn";
    for (int i = 1; i <= 40; ++i)
        line += " a" + std::to_string(i);
    splitCommandLine(line.data(), g.table);
    EXPECT_EQ(g.table.count, argumentTableSize);
    EXPECT_STREQ(g.table.pieces[31], "a31");
    for (char* p : g.guard)
        EXPECT_EQ(p, reinterpret_cast<char*>(0x1234));
    // Every space was still cut: the piece after the table ends at its space.
    EXPECT_STREQ(line.c_str() + line.find("a31"), "a31");
}
