// The child-process front: the system's steps go to the build's backend;
// what both systems share is here: the line of a child's error output that
// names what went wrong, and running a program to its end.
#include "platform/child_process/child_process.h"
#include "platform/child_process/child_process_backend.h"

// Each wrapper passes its arguments unchanged to the same-named entry of childProcessOps, the
// constant table defined by the one backend in the build. State travels in the ChildProcess:
// startChild fills it, the later calls work on it, and releaseChild ends its use. The POSIX and
// Windows backends call back into lastMeaningfulLine for their childMessage.
bool startChild(ChildProcess& child, const std::vector<std::string>& args, ChildPipe pipe, std::string& error) {
    return childProcessOps.startChild(child, args, pipe, error);
}
bool writeToChild(ChildProcess& child, const void* data, size_t bytes) {
    return childProcessOps.writeToChild(child, data, bytes);
}
int64_t readFromChild(ChildProcess& child, void* buffer, size_t bytes, int waitMs) {
    return childProcessOps.readFromChild(child, buffer, bytes, waitMs);
}
void waitForChildren(const std::vector<ChildProcess*>& children, int waitMs, std::vector<bool>& ready) {
    childProcessOps.waitForChildren(children, waitMs, ready);
}
void closeChildOutput(ChildProcess& child) { childProcessOps.closeChildOutput(child); }
void askChildToStop(const ChildProcess& child) { childProcessOps.askChildToStop(child); }
void stopChild(ChildProcess& child, int graceMs) { childProcessOps.stopChild(child, graceMs); }
int finishChild(ChildProcess& child, int waitSeconds) { return childProcessOps.finishChild(child, waitSeconds); }
std::string childMessage(const ChildProcess& child) { return childProcessOps.childMessage(child); }
void releaseChild(ChildProcess& child) { childProcessOps.releaseChild(child); }
std::string ownProgramPath(std::string& error) { return childProcessOps.ownProgramPath(error); }
uint64_t availableMemoryMegabytes() { return childProcessOps.availableMemoryMegabytes(); }
void setChildEnvironmentDefault(const char* name, const std::string& value) {
    childProcessOps.setChildEnvironmentDefault(name, value);
}

std::string lastMeaningfulLine(const std::string& text) {
    // The last line that says something: ffmpeg closes with a summary
    // ("Conversion failed!") after the line that names the cause.
    size_t end = text.size();
    // Lines are cut off the back, end being one past the text still unread: "a\nb\n" gives ""
    // first (end 4, start 4), then "b" (end 3, start 2).
    while (end > 0) {
        size_t start = text.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        std::string line = text.substr(start, end - start);
        end = start > 0 ? start - 1 : 0;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line == "Conversion failed!" || line.rfind("Exiting normally", 0) == 0)
            continue;
        // Trailing spaces are already gone, so something always follows "] " and the result is
        // never empty. This runs before the "zyn: " test, so "[a] zyn: x" yields "x".
        if (line[0] == '[') {
            size_t close = line.find("] ");
            if (close != std::string::npos)
                line = line.substr(close + 2);
        }
        if (line.rfind("zyn: ", 0) == 0)
            line = line.substr(5);
        return line;
    }
    return "";
}

int runProgram(const std::vector<std::string>& args, std::string& error, bool* interrupted) {
    ChildProcess child;
    // Nothing is written to the pipe; finishChild closes it, so the program reads end of input. On
    // failure *interrupted is left untouched.
    if (!startChild(child, args, ChildPipe::Input, error))
        return -1;
    int status = finishChild(child);
    if (interrupted)
        *interrupted = child.interrupted;
    // Must come before releaseChild, which closes the stored stderr. On success error keeps its
    // old value.
    if (status != 0)
        error = childMessage(child);
    releaseChild(child);
    return status;
}
