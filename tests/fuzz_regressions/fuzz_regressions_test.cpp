// Every input the fuzzers once failed on, replayed through the same entry
// points (fuzz/fuzz_entry.h), plus the seeds. A fault shows as a sanitizer
// report in the sanitizer builds and as a crash or a hang anywhere.
#include "../../fuzz/fuzz_entry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of one folder below the source tree, sorted, so a failure names
// the same input every run.
std::vector<fs::path> inputsIn(const std::string& below) {
    std::vector<fs::path> files;
    fs::path dir = fs::path(ZYN_SOURCE_DIR) / below;
    if (fs::is_directory(dir))
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.')
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct Target {
    const char* name; // folder below tests/fixtures/fuzz and fuzz/corpus
    void (*run)(const uint8_t*, size_t);
};

const Target targets[] = {
    {"module", fuzzentry::runModule},
    {"pattern_table", fuzzentry::runPatternTable},
    {"mesh", fuzzentry::runMesh},
};

TEST(FuzzRegressions, KeptInputsAndSeedsRunClean) {
    for (const Target& t : targets) {
        int count = 0;
        for (const char* root : {"tests/fixtures/fuzz/", "fuzz/corpus/"})
            for (const fs::path& p : inputsIn(std::string(root) + t.name)) {
                SCOPED_TRACE(p.string());
                std::vector<uint8_t> bytes = readBytes(p);
                t.run(bytes.data(), bytes.size());
                ++count;
            }
        EXPECT_GT(count, 0) << "no inputs for " << t.name;
    }
}

// The empty input and one-byte inputs reach every early exit.
TEST(FuzzRegressions, EmptyAndTinyInputs) {
    const uint8_t bytes[3] = {0, 0xff, 0x80};
    for (const Target& t : targets) {
        t.run(nullptr, 0);
        for (size_t n = 1; n <= 3; ++n)
            t.run(bytes, n);
    }
}

} // namespace
