// The command line on Linux: main's argv is already the UTF-8 list, and a
// program started from a terminal writes to it: both steps do nothing, and
// main's status is returned as it is.
#include "platform/program_entry/program_entry_backend.h"

namespace {
namespace posix {

void useSystemArguments(int&, char**&) {}
void useSystemConsole() {}
int endOfProgram(int status) { return status; }

} // namespace posix
} // namespace

const ProgramEntryBackendOps programEntryOps = {
    .useSystemArguments = posix::useSystemArguments,
    .useSystemConsole = posix::useSystemConsole,
    .endOfProgram = posix::endOfProgram,
};
