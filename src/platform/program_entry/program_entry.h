// The program's entry and exit as the system gives them: its command line,
// its console and the end of main.
//
// Linux and the browser: main's argv is already the argument list. Windows:
// the list is the line as Windows quotes it (CommandLineToArgvW), turned into
// UTF-8, for the benchmark flag as for every option, so that a quoted program
// path with a space ("C:\Program Files\zyn\zyn.exe" -bmark, as a shortcut
// starts it) is one argument.
#pragma once

// Replaces argc and argv by the UTF-8 argument list where the system keeps
// one of its own (Windows); elsewhere leaves them as they are. The strings
// live until the process ends.
void useSystemArguments(int& argc, char**& argv);
// The console of whoever started the program. Windows: the exe is a windowed
// program, so a double-click opens no console; started from one (cmd,
// PowerShell) it writes --help, --version and its failures there, and a
// redirected output (a pipe, a file) stays as it is. The console shows the
// UTF-8 the program writes, and gets its code page back at the exit.
// Elsewhere nothing changes.
void useSystemConsole();
// main's end: the exit status to return. In the browser, where main's own
// return is lost once the show has waited for the page (the wait unwinds
// it), the program ends here with that status.
int endOfProgram(int status);
