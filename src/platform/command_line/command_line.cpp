// The command-line front: every call goes to the build's backend.
#include "platform/command_line/command_line.h"
#include "platform/command_line/command_line_backend.h"

void useSystemArguments(int& argc, char**& argv) { commandLineOps.useSystemArguments(argc, argv); }
void useSystemConsole() { commandLineOps.useSystemConsole(); }
int endOfProgram(int status) { return commandLineOps.endOfProgram(status); }
