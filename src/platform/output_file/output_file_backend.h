// Private to src/platform/: what each system gives the output-file front
// (output_file.cpp), which holds the policy: what may be written, the partial
// names, the rename at the end.
#pragma once
#include "platform/output_file/output_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum class FolderState { Missing, NotFolder, ReadOnly, Writable };

struct OutputFileBackendOps {
    // The readings of a name that differ between the systems (see
    // output_file.h): the resolved target, its folder, its comparison key.
    OutputTarget (*resolveOutput)(const std::string& given);
    std::string (*folderOf)(const std::string& path);
    std::string (*outputNameKey)(const std::string& path);
    // The last part of a path, after its last separator; name inside folder.
    std::string (*baseNameOf)(const std::string& path);
    std::string (*pathIn)(const std::string& folder, const std::string& name);
    FolderState (*folderState)(const std::string& folder);
    // Whether process pid still runs, or cannot be asked about: its partial
    // files are then left alone.
    bool (*processRuns)(uint32_t pid);
    // Descriptors (-1, null or false with errno set on failure): a stream (a
    // device, a FIFO, standard output) opened for writing as it is; a new
    // file created exclusively, never an old one.
    int (*openStreamDescriptor)(const std::string& path);
    int (*createExclusive)(const std::string& path);
    // One write: the bytes taken, 0 when a signal cut it short (try again), or -1.
    int64_t (*writeSome)(int fd, const void* data, size_t bytes);
    bool (*syncDescriptor)(int fd);
    bool (*closeDescriptor)(int fd);
    int (*copyDescriptor)(int fd);
    FILE* (*streamOn)(int fd); // a stdio stream for writing that owns fd
};

// One per build: output_file_posix.cpp (Linux and the browser) or
// output_file_win32.cpp (Windows).
extern const OutputFileBackendOps outputFileOps;
