// The raw command line as the show reads it: the splitter, the argument table
// and the benchmark flag, read from it once.
#pragma once
#include <cstdint>

// ---- Command line -----------------------------------------------------------

// The raw argument table: up to 32 pieces of the command line, cut in place.
// Entry 0 is the text before the first space.
constexpr int argumentTableSize = 32;
struct ArgumentTable {
    char* pieces[argumentTableSize];
    int count;
};

// Splits a command line in place at every space (0x20) and nothing else:
// quotes stay in the pieces, two spaces make an empty piece and a trailing
// space an empty last piece. Pieces beyond the 32 entries are dropped (their
// spaces are still cut), never written past the table.
void splitCommandLine(char* line, ArgumentTable& table);

// 1 when entry 1 of the table exists and is exactly "-bmark".
int32_t benchmarkFlagOf(const ArgumentTable& table);

// ---- The command line of this run --------------------------------------------

struct CommandLine {
    ArgumentTable table{};
    // -bmark as entry 1 of the table: read once, by readCommandLine. On
    // Windows the table is the raw line, so this is the flag that counts; the
    // options (show/options.h) and the recording ask here too.
    bool benchmark = false;
};
const CommandLine& commandLine();
inline bool benchmarkMode() { return commandLine().benchmark; }

// Step 1 of start-up, before the options are parsed: fills the argument table
// from argv (the system has split the line already; at most 32 entries are
// kept) or, where the system keeps the raw line (Windows), from that line cut
// at every space, as designed; reads the benchmark flag from entry 1 and
// seeds the random sequence with 54.
void readCommandLine(int argc, char** argv);
