// Private to src/platform/: what each system gives the files front
// (files.cpp, which hands every call to the table). One backend per build:
// files_posix.cpp (Linux, and the browser's memory file system) or
// files_win32.cpp (Windows). Names are UTF-8 throughout.
#pragma once
#include "platform/files/files.h"

struct FilesBackendOps {
    FILE* (*open)(const std::string& path, const char* mode); // fopen by UTF-8 name
    bool (*isFolder)(const std::string& path);
    bool (*folderWritable)(const std::string& folder);
    // A new file beside path under an unguessable name, created exclusively.
    FILE* (*createBeside)(const std::string& path, std::string& temporary);
    bool (*replace)(const std::string& from, const std::string& to); // a rename over to
    void (*remove)(const std::string& path);
    std::filesystem::path (*pathOf)(const std::string& utf8);
    std::string (*utf8Of)(const std::filesystem::path& path);
    bool (*stderrIsTerminal)();
    uint32_t (*processId)();
};

extern const FilesBackendOps filesOps;
