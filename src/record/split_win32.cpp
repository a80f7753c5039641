// Windows records in one process: the split recording joins its shares
// through POSIX pipes and process groups, which this build does not have.
// --jobs is accepted and renders in order here; the frames are the same.
#include "record/split.h"

uint32_t recordJobs(const ShowOptions&, std::string*) { return 1; }

std::vector<RecordPart> planRecordParts(uint64_t first, uint64_t end, uint32_t, uint32_t) {
    if (first >= end)
        return {};
    return {RecordPart{first, end}};
}

int runSplitRecording(const ShowOptions&, uint32_t) { return 1; } // never reached: recordJobs is 1
