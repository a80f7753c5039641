// Ctrl-C, Ctrl-Break, closing the console, logging off and shutting down end
// the show the way a quit message would. So does the stop event that a
// parent zyn made for this process (a split recording's share): Ctrl-Break
// reaches only processes on the parent's console, the event reaches them
// wherever they run.
//
// For a console's close, a log-off and a shut-down Windows ends the process
// as soon as the handler returns (and after a few seconds in any case), so
// the handler does not return: it waits while the main thread ends the run,
// writes the report and leaves main, which ends the process and this thread
// with it. Lacks: the stop event reaches only a zyn started by zyn.
#include "platform/win32.h"

#include "platform/run_end/run_end_backend.h"

#include <cstdio>

std::wstring stopEventName(DWORD pid) {
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\zyn-stop-%lu", pid);
    return name;
}

namespace {
namespace win32 {

namespace {
BOOL WINAPI onConsoleEvent(DWORD event) {
    signalQuit();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

void CALLBACK onStopEvent(void*, BOOLEAN) { signalQuit(); }
} // namespace

void installQuitSignals() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // Kept open for the rest of the run, as the wait is.
    if (HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, stopEventName(GetCurrentProcessId()).c_str())) {
        HANDLE wait = nullptr;
        RegisterWaitForSingleObject(&wait, stop, onStopEvent, nullptr, INFINITE, WT_EXECUTEONLYONCE);
    }
}

} // namespace win32
} // namespace

const RunEndBackendOps runEndOps = {
    .installQuitSignals = win32::installQuitSignals,
};
