// Private to src/platform/: what each system gives the child-process front
// (child_process.cpp, which hands these calls to the table and keeps what
// both systems share: the child's meaningful line, running a program to its
// end). One backend per build: child_process_posix.cpp (Linux),
// child_process_win32.cpp (Windows) or child_process_web.cpp (the browser,
// which starts no process). Each entry is the front's call of the same name
// in child_process.h, which says what it does.
#pragma once
#include "platform/child_process/child_process.h"

struct ChildProcessBackendOps {
    bool (*startChild)(ChildProcess& child, const std::vector<std::string>& args, ChildPipe pipe, std::string& error);
    bool (*writeToChild)(ChildProcess& child, const void* data, size_t bytes);
    int64_t (*readFromChild)(ChildProcess& child, void* buffer, size_t bytes, int waitMs);
    void (*waitForChildren)(const std::vector<ChildProcess*>& children, int waitMs, std::vector<bool>& ready);
    void (*closeChildOutput)(ChildProcess& child);
    void (*askChildToStop)(const ChildProcess& child);
    void (*stopChild)(ChildProcess& child, int graceMs);
    int (*finishChild)(ChildProcess& child, int waitSeconds);
    std::string (*childMessage)(const ChildProcess& child); // its stderr's last meaningful line
    void (*releaseChild)(ChildProcess& child);
    std::string (*ownProgramPath)(std::string& error);
    uint64_t (*availableMemoryMegabytes)();
    void (*setChildEnvironmentDefault)(const char* name, const std::string& value);
};

extern const ChildProcessBackendOps childProcessOps;
