// The argument table and the benchmark flag.
#include "show/command_line.h"

#include "core/state.h"

#include <cstring>

namespace {
CommandLine commandLineState;
} // namespace

int32_t benchmarkFlagOf(const ArgumentTable& table) {
    // The count is tested first, so entry 1 is not read when no argument follows the program.
    return table.count > 1 && std::strcmp(table.pieces[1], "-bmark") == 0 ? 1 : 0;
}

const CommandLine& commandLine() { return commandLineState; }

void readCommandLine(int argc, char** argv) {
    ArgumentTable& table = commandLineState.table;
    table.count = 0;
    // Keeps argv's pointers, not copies: the strings must outlive the table.
    for (int i = 0; i < argc && i < argumentTableSize; ++i)
        table.pieces[table.count++] = argv[i];
    commandLineState.benchmark = benchmarkFlagOf(table) != 0;
    seedRandom(54);
}

// Leaves the table as it is; a later readCommandLine overwrites the flag.
void setBenchmarkModeForTest(bool on) { commandLineState.benchmark = on; }
