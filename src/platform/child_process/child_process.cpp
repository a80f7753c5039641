// What the two child-process backends share: the line of a child's error
// output that names what went wrong, and running a program to its end.
#include "platform/child_process/child_process.h"

std::string lastMeaningfulLine(const std::string& text) {
    // The last line that says something: ffmpeg closes with a summary
    // ("Conversion failed!") after the line that names the cause.
    size_t end = text.size();
    while (end > 0) {
        size_t start = text.rfind('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        std::string line = text.substr(start, end - start);
        end = start > 0 ? start - 1 : 0;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line == "Conversion failed!" || line.rfind("Exiting normally", 0) == 0)
            continue;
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
    if (!startChild(child, args, ChildPipe::Input, error))
        return -1;
    int status = finishChild(child);
    if (interrupted)
        *interrupted = child.interrupted;
    if (status != 0)
        error = childMessage(child);
    releaseChild(child);
    return status;
}
