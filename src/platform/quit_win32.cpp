// Ctrl-C, Ctrl-Break and closing the console end the show the way a quit
// message would. So does the stop event that a parent zyn made for this
// process (a split recording's share): Ctrl-Break reaches only processes on
// the parent's console, the event reaches them wherever they run.
#include "platform/win32.h"

#include "platform/display_backend.h"

#include <cstdio>

namespace {
BOOL WINAPI onConsoleEvent(DWORD) {
    signalQuit();
    return TRUE;
}

void CALLBACK onStopEvent(void*, BOOLEAN) { signalQuit(); }
} // namespace

std::wstring stopEventName(DWORD pid) {
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\zyn-stop-%lu", pid);
    return name;
}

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
