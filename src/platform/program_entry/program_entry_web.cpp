// The command line in the browser: the page starts the program with the
// options of its address as argv (web/page.js), so argv is the list itself,
// and there is no console to find. main's status ends the
// program here: its own return is lost once the show has waited for the
// page (the wait unwinds main), and the page's onExit gets the status.
#include "platform/program_entry/program_entry_backend.h"

#include <emscripten.h>

namespace {
namespace web {

void useSystemArguments(int&, char**&) {}
void useSystemConsole() {}
int endOfProgram(int status) {
    emscripten_force_exit(status);
    return status;
}

} // namespace web
} // namespace

const ProgramEntryBackendOps programEntryOps = {
    .useSystemArguments = web::useSystemArguments,
    .useSystemConsole = web::useSystemConsole,
    .endOfProgram = web::endOfProgram,
};
