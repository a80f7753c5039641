// The raw command-line splitter and the benchmark flag.
#include "show/command_line.h"

#include "core/state.h"
#include "platform/program_entry/program_entry.h"

#include <cstring>

namespace {
CommandLine commandLineState;
} // namespace

void splitCommandLine(char* line, ArgumentTable& table) {
    table.count = 1;
    table.pieces[0] = line;
    for (char* p = line; *p; ++p) {
        if (*p != ' ')
            continue;
        *p = '\0';
        // The walk goes on to the end so that every space is cut, but a piece
        // that has no slot left is dropped.
        if (table.count < argumentTableSize)
            table.pieces[table.count++] = p + 1;
    }
}

int32_t benchmarkFlagOf(const ArgumentTable& table) {
    return table.count > 1 && std::strcmp(table.pieces[1], "-bmark") == 0 ? 1 : 0;
}

const CommandLine& commandLine() { return commandLineState; }

void readCommandLine(int argc, char** argv) {
    ArgumentTable& table = commandLineState.table;
    table.count = 0;
    if (char* line = rawCommandLineCopy()) {
        splitCommandLine(line, table);
    } else {
        for (int i = 0; i < argc && i < argumentTableSize; ++i)
            table.pieces[table.count++] = argv[i];
    }
    commandLineState.benchmark = benchmarkFlagOf(table) != 0;
    seedRandom(54);
}

void setBenchmarkModeForTest(bool on) { commandLineState.benchmark = on; }
