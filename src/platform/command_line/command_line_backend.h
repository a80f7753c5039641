// Private to src/platform/: what each system gives the command-line front
// (command_line.cpp, which hands every call to the table). One backend per
// build: command_line_posix.cpp or command_line_win32.cpp.
#pragma once
#include "platform/command_line/command_line.h"

struct CommandLineBackendOps {
    void (*useSystemArguments)(int& argc, char**& argv); // the system's UTF-8 list, where it keeps one
    void (*useSystemConsole)();                          // write to the starter's console
    int (*endOfProgram)(int status);                     // main's end: the status to return (the web ends there)
};

extern const CommandLineBackendOps commandLineOps;
