// libFuzzer target: see fuzz_entry.h for what one input does.
#include "fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzentry::runMesh(data, size);
    return 0;
}
