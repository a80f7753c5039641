// Ctrl-C, Ctrl-Break, closing the console, logging off and shutting down end
// the show the way a quit message would.
//
// For the last three Windows ends the process as soon as the handler returns
// (and after a few seconds in any case), so the handler does not return: it
// waits while the main thread ends the run, writes the report and leaves main,
// which ends the process and this thread with it.
#include "platform/win32.h"

#include "platform/display_backend.h"

namespace {
BOOL WINAPI onConsoleEvent(DWORD event) {
    signalQuit();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}
} // namespace

void installQuitSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }
