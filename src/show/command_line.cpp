// The raw command-line splitter and the benchmark flag.
#include "show/command_line.h"

#include <cstring>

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
