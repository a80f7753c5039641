// The raw command line as the show reads it: the splitter and the benchmark
// flag. The flag itself (benchmarkMode) is ground state in core/state.h.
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
