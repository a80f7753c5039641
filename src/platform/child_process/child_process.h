// Child processes: the video encoder and the processes of a split recording,
// and what a recording needs to know before it starts them (the program's own
// file, the memory there is, the environment they inherit).
//
// Backends: child_process_posix.cpp (fork and exec, pipes read and written
// through poll) and child_process_win32.cpp (CreateProcessW, named pipes
// with overlapped reads and writes, a job object); the browser's
// child_process_web.cpp starts none and says so. What they share is in
// child_process.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Each backend's own record: the pipes, the stderr store, the process
// handle. Copies of a ChildProcess share it; the last one closes what is
// left open.
struct ChildSystem;

// A child started without a shell from an argument list, in a process group
// of its own (Ctrl-C at the terminal reaches only the show, which ends its
// children in order), killed when this process dies, its stderr kept in
// memory (childMessage) rather than on the terminal.
struct ChildProcess {
    int pid = -1; // the system's process id while it runs, -1 once it ended
    bool interrupted = false; // SIGINT or SIGTERM cut a write or a wait short
    bool stalled = false;     // it took nothing for childStallSeconds
    std::shared_ptr<ChildSystem> system;
};
// Input: the child reads a pipe we write, its stdout goes to the null device.
// Output: we read its stdout, its stdin is the null device.
enum class ChildPipe { Input, Output };
// False with a reason when the program cannot be started (not installed, ...).
// A bare program name is looked up on PATH.
bool startChild(ChildProcess& child, const std::vector<std::string>& args, ChildPipe pipe, std::string& error);

// Writes all bytes. False when the child has gone, has read nothing for
// childStallSeconds, or a quit signal came (child.interrupted): a write never
// blocks without a deadline.
constexpr int childStallSeconds = 20;
bool writeToChild(ChildProcess& child, const void* data, size_t bytes);
// Reads what the child sends (ChildPipe::Output) into buffer, up to bytes,
// waiting at most waitMs: the count read, 0 when nothing came in that time,
// or -1 at its end (it closed its stdout, or a read failed).
int64_t readFromChild(ChildProcess& child, void* buffer, size_t bytes, int waitMs);
// Waits at most waitMs until one of the children has something to read or
// has come to its end; ready[k] says which (all false after the time).
void waitForChildren(const std::vector<ChildProcess*>& children, int waitMs, std::vector<bool>& ready);
// Closes our end of its stdout: a child stuck writing to it sees it close.
void closeChildOutput(ChildProcess& child);

// Ends the child's whole group: asked to stop (SIGTERM; Ctrl-Break on
// Windows), killed after a grace of childGraceMs, and waited for.
constexpr int childGraceMs = 500;
void stopChild(ChildProcess& child, int graceMs = childGraceMs);
// Only the first step: asked to stop, without waiting (several children are
// asked at once, then stopped within one grace).
void askChildToStop(const ChildProcess& child);
// Closes the pipes and waits up to waitSeconds for the child to end (a quit
// signal stops it at once); its exit status, or -1 when it died, was
// stopped, or did not end in time.
int finishChild(ChildProcess& child, int waitSeconds = 120);
// The last meaningful line the child wrote to stderr (no "[muxer @ 0x...]"
// prefix, no closing "Conversion failed!"), or "".
std::string childMessage(const ChildProcess& child);
// The last line of text that says something, without ffmpeg's closing summary,
// a "[component] " prefix or our own "zyn: ": what childMessage quotes.
std::string lastMeaningfulLine(const std::string& text);
// Stops the child if it still runs and closes what startChild kept.
void releaseChild(ChildProcess& child);
// Runs a program to its end; its exit status or -1, with childMessage's line
// (or why it did not start) in error.
int runProgram(const std::vector<std::string>& args, std::string& error, bool* interrupted = nullptr);

// The file this program runs from, as the system names it (UTF-8); "" with
// a reason in error when the system does not say.
std::string ownProgramPath(std::string& error);
// The memory new processes can have without swapping, in MB; 0 when the
// system does not say.
uint64_t availableMemoryMegabytes();
// Sets name to value in the environment children inherit, unless the user
// set it already.
void setChildEnvironmentDefault(const char* name, const std::string& value);
