// The command line on Linux: main's argv is already the UTF-8 list, and a
// program started from a terminal writes to it: both steps do nothing, and
// main's status is returned as it is.
#include "platform/command_line/command_line_backend.h"

namespace {
namespace posix {

void useSystemArguments(int&, char**&) {}
void useSystemConsole() {}
int endOfProgram(int status) { return status; }

} // namespace posix
} // namespace

const CommandLineBackendOps commandLineOps = {posix::useSystemArguments, posix::useSystemConsole, posix::endOfProgram};
