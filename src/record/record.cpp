// The entry of every off-line run: one process, or a recording split across
// several.
#include "record/record.h"

#include "record/one_process.h"
#include "record/split.h"

#include <cstdio>
#include <cstring>
#include <string>

int runOfflineShow(int argc, char** argv, const ShowOptions& options) {
    // A benchmark's score line shows what its own process measured (the
    // start-up time among them), so a benchmark is recorded by one process:
    // split, the figures would change at every join.
    const bool benchmark = argc > 1 && std::strcmp(argv[1], "-bmark") == 0;
    if (options.shot || options.part || benchmark)
        return runOneProcess(argc, argv, options);
    std::string capped;
    uint32_t jobs = recordJobs(options, &capped);
    if (!capped.empty())
        std::fprintf(stderr, "zyn: %s\n", capped.c_str());
    if (jobs > 1)
        return runSplitRecording(options, jobs);
    return runOneProcess(argc, argv, options);
}
