// Ctrl-C, Ctrl-Break and closing the console end the show the way a quit
// message would.
#include "platform/win32.h"

#include "platform/run_end.h"

namespace {
BOOL WINAPI onConsoleEvent(DWORD) {
    signalQuit();
    return TRUE;
}
} // namespace

void installQuitSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }
