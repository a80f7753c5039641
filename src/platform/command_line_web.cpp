// The page's program is started by the page with the options of its address
// as argv (web/page.js): argv is the list itself, as on Linux.
#include "platform/command_line.h"

#include <emscripten.h>

void useSystemArguments(int&, char**&) {}
void useSystemConsole() {}
char* rawCommandLineCopy() { return nullptr; }
// The page's onExit gets the status.
int endOfProgram(int status) {
    emscripten_force_exit(status);
    return status;
}
