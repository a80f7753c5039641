// Private to src/platform/: what each system gives the program-entry front
// (program_entry.cpp, which hands every call to the table). One backend per
// build: program_entry_posix.cpp (Linux), program_entry_win32.cpp (Windows) or
// program_entry_web.cpp (the browser).
#pragma once
#include "platform/program_entry/program_entry.h"

struct ProgramEntryBackendOps {
    void (*useSystemArguments)(int& argc, char**& argv); // the system's UTF-8 list, where it keeps one
    void (*useSystemConsole)();                          // write to the starter's console
    int (*endOfProgram)(int status);                     // main's end: the status to return (the web ends there)
};

extern const ProgramEntryBackendOps programEntryOps;
