// Where the program's outputs go, and writing them so that nothing is lost
// or replaced by mistake.
//
//  - a regular file (or a new name) is written under a hidden partial name
//    beside it and renamed over it at the end, so a reader never sees half a
//    file and a failure leaves the old one;
//  - a character device or a FIFO (/dev/null, a terminal, a pipe,
//    /dev/stdout) is written into directly: renaming over it would put a
//    plain file where the device was;
//  - a symlink is followed, and the file it names is the one replaced; the
//    link stays;
//  - anything else (a block device, a socket) is refused.
//
// Partial names are ".NAME.partial-PID..." beside the final name, so a run
// can tell its own from those of a process that died (removeStalePartials).
//
// The policy is output_file.cpp; each system's steps are
// output_file_posix.cpp (Linux and the browser) and output_file_win32.cpp.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

enum class OutputKind {
    Missing, // nothing there yet: a new file
    File,    // a regular file, replaced at the end
    Stream,  // a character device or FIFO, written into directly
    Folder,
    Other,   // a block device, a socket: never written
};

struct OutputTarget {
    std::string given; // as the command line gave it
    std::string path;  // the name to write: the end of any symlinks, made absolute
    OutputKind kind = OutputKind::Missing;
};

// Follows symlinks (at most 40) to the name that is written. A link whose
// target lies under /proc (/dev/stdout, /dev/fd/N) names an open file of
// this process: it is a Stream, written through the link itself.
OutputTarget resolveOutput(const std::string& given);

// Empty when the target can take a file: its folder exists and can be
// written, and it is not a folder or a device of another kind; else one line
// saying why (for "cannot write GIVEN: ...").
std::string outputProblem(const OutputTarget& target);

// The line for a write to given that failed with errno err: "cannot write
// GIVEN: CAUSE", where "-" is standard output and a pipe whose reader went
// away (EPIPE) is said in those words rather than "Broken pipe".
std::string cannotWrite(const std::string& given, int err);
// Only the cause of that line.
std::string writeFailureCause(const std::string& given, int err);

// The folder of a path ("." for a bare name).
std::string folderOf(const std::string& path);
// A resolved path as the file system compares names, for telling whether two
// outputs are one file (a folder's files start with its key and "/"): itself
// on Linux; on Windows lower case with every separator a slash, since
// "sub/a.png" and "SUB\A.PNG" are one file there.
std::string outputNameKey(const std::string& path);

// ".NAME.partial-PID" + suffix beside path.
std::string partialPathFor(const std::string& path, const char* suffix);
// Removes the partial files and folders beside path left by processes that
// no longer run (a run that was killed cannot clean up after itself).
void removeStalePartials(const std::string& path);

// One output being written: fd is open for writing, on the partial file or
// the stream itself.
struct OutputFile {
    int fd = -1;
    std::string path;    // the final name
    std::string partial; // empty for a stream
};
// False with a reason (one line) when the file cannot be opened. Opening a
// FIFO waits for its reader; a signal ends the wait.
bool openOutput(const OutputTarget& target, OutputFile& out, std::string& error);
// Writes all bytes; false on any error (errno says which).
bool writeOutput(OutputFile& out, const void* data, size_t bytes);
// A stdio stream on its own copy of the descriptor, for writers that take a
// FILE (PNG, WAV): closing it leaves out open for commitOutput or
// abandonOutput. Null with errno on failure.
FILE* outputStream(OutputFile& out);
// Flushes, closes and renames the partial over the final name. False with a
// reason, and no partial left, on any failure.
bool commitOutput(OutputFile& out, std::string& error);
// Closes and removes the partial.
void abandonOutput(OutputFile& out);
