// The command-line front: every call goes to the build's backend.
#include "platform/program_entry/program_entry.h"
#include "platform/program_entry/program_entry_backend.h"

void useSystemArguments(int& argc, char**& argv) { programEntryOps.useSystemArguments(argc, argv); }
void useSystemConsole() { programEntryOps.useSystemConsole(); }
int endOfProgram(int status) { return programEntryOps.endOfProgram(status); }
