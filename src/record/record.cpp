// The entry of every off-line run: one process, or a recording split across
// several.
#include "record/record.h"

#include "record/one_process.h"
#include "record/split.h"
#include "show/command_line.h"

#include <cstdio>
#include <string>

int runOfflineShow(const ShowOptions& options) {
    // A benchmark's score line shows what its own process measured (the
    // start-up time among them), so a benchmark is recorded by one process:
    // split, the figures would change at every join.
    if (options.shot || options.part || benchmarkMode())
        return runOneProcess(options);
    std::string capped;
    uint32_t jobs = recordJobs(options, &capped);
    if (!capped.empty())
        std::fprintf(stderr, "zyn: %s\n", capped.c_str());
    if (jobs > 1)
        return runSplitRecording(options, jobs);
    return runOneProcess(options);
}
