// The command line as the show reads it: the argument table and the
// benchmark flag, read from it once.
#pragma once
#include <cstdint>

// ---- Command line -----------------------------------------------------------

// The argument table: up to 32 entries of the system's argument list. Entry
// 0 is the program; on Windows the list is the line as Windows quotes it
// (CommandLineToArgvW), so a quoted program path with a space is one entry.
constexpr int argumentTableSize = 32;
struct ArgumentTable {
    char* pieces[argumentTableSize];
    int count;
};

// 1 when entry 1 of the table exists and is exactly "-bmark".
int32_t benchmarkFlagOf(const ArgumentTable& table);

// ---- The command line of this run --------------------------------------------

struct CommandLine {
    ArgumentTable table{};
    // -bmark as entry 1 of the table: read once, by readCommandLine; the
    // options (show/options.h) and the recording ask here.
    bool benchmark = false;
};
const CommandLine& commandLine();
inline bool benchmarkMode() { return commandLine().benchmark; }

// Step 1 of start-up, before the options are parsed: fills the argument table
// from argv, the system's list (at most 32 entries are kept, the rest are
// dropped), reads the benchmark flag from entry 1 and seeds the random
// sequence with 54.
void readCommandLine(int argc, char** argv);
