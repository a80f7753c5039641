/* A video encoder that never reads its input and does not stop when asked:
   the recorder's write deadline and its hard kill after the grace are what
   end it. Built into the Windows exes' folder for tests/windows/wine.sh. */
#include <windows.h>

static BOOL WINAPI ignore(DWORD event) {
    (void)event;
    return TRUE;
}

int main(void) {
    SetConsoleCtrlHandler(ignore, TRUE);
    Sleep(600000);
    return 0;
}
