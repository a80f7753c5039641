// Linux has no raw command line: main's argv is the list itself.
#include "platform/command_line.h"

void useSystemArguments(int&, char**&) {}
void useSystemConsole() {}
char* rawCommandLineCopy() { return nullptr; }
int endOfProgram(int status) { return status; }
