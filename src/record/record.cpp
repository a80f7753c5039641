// The entry of every off-line run: one process, or a recording split across
// several.
#include "record/record.h"

#include "record/one_process.h"
#include "record/split.h"

#include <cstring>

int runOfflineShow(int argc, char** argv, const ShowOptions& options) {
    // A benchmark's score line shows what its own process measured (the
    // start-up time among them), so a benchmark is recorded by one process:
    // split, the figures would change at every join.
    const bool benchmark = argc > 1 && std::strcmp(argv[1], "-bmark") == 0;
    if (!options.shot && !options.part && !benchmark && recordJobs(options) > 1)
        return runSplitRecording(options);
    return runOneProcess(argc, argv, options);
}
