// The frame grid of off-line runs and the command line that starts them.
#include "frame/options.h"
#include "frame/record.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(RecordGrid, FractionsAreCarriedSoNothingDrifts) {
    EXPECT_EQ(recordFrameTime(0, 60), 0u);
    EXPECT_EQ(recordFrameTime(1, 60), 16u);
    EXPECT_EQ(recordFrameTime(2, 60), 33u);
    EXPECT_EQ(recordFrameTime(3, 60), 50u);
    EXPECT_EQ(recordFrameTime(9936, 60), 165600u); // 165.6 s is exactly 9936 frames
    EXPECT_EQ(firstRecordFrame(165600, 60), 9936u);
    EXPECT_EQ(firstRecordFrame(0, 60), 0u);
    EXPECT_EQ(firstRecordFrame(16, 60), 1u);
    EXPECT_EQ(firstRecordFrame(17, 60), 2u);
    // Every frame of the grid is found again from its own time.
    for (uint32_t fps : {1u, 7u, 24u, 30u, 60u, 144u})
        for (uint64_t i = 0; i < 2000; ++i)
            ASSERT_EQ(firstRecordFrame(recordFrameTime(i, fps), fps), i) << fps << " " << i;
}

namespace {
struct Parsed {
    OptionsResult result;
    ShowOptions options;
    std::string message;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "zyn");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    Parsed p;
    p.result = parseOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.message);
    return p;
}
} // namespace

TEST(RecordOptions, BadInputIsRefusedWithAReason) {
    const std::vector<std::vector<std::string>> bad = {
        {"--record", "/tmp/x.mp4", "--fps", "0"},
        {"--record", "/tmp/x.mp4", "--fps", "sixty"},
        {"--record", "/tmp/x.mp4", "--fps"},
        {"--shot", "-5", "/tmp/x.png"},
        {"--shot", "abc", "/tmp/x.png"},
        {"--shot", "165600", "/tmp/x.png"},
        {"--shot", "1000"},
        {"--start", "200000"},
        {"--start", "-1"},
        {"--record", "/no/such/folder/x.mp4"},
        {"--shot", "1000", "/no/such/folder/x.png"},
        {"--record", "/tmp/x.mp4", "--shot", "10", "/tmp/x.png"},
        {"--start", "5000", "--shot", "1000", "/tmp/x.png"},
        {"--record", "/tmp/x.mp4", "--window"},
    };
    for (const auto& args : bad) {
        Parsed p = parse(args);
        EXPECT_EQ(p.result, OptionsResult::Error) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(p.message.empty());
    }
}

TEST(RecordOptions, GoodInputIsTaken) {
    Parsed p = parse({"--record", "/tmp/show.mp4", "--fps", "30", "--start", "69000"});
    ASSERT_EQ(p.result, OptionsResult::Run) << p.message;
    EXPECT_EQ(p.options.recordPath, "/tmp/show.mp4");
    EXPECT_EQ(p.options.fps, 30u);
    EXPECT_EQ(p.options.startMs, 69000u);
    EXPECT_TRUE(offlineRun(p.options));
    p = parse({"--shot", "165599", "/tmp/a.png"});
    ASSERT_EQ(p.result, OptionsResult::Run) << p.message;
    EXPECT_TRUE(p.options.shot);
    EXPECT_EQ(p.options.shotMs, 165599u);
    EXPECT_EQ(p.options.shotPath, "/tmp/a.png");
    p = parse({"--start", "0", "--headless"});
    ASSERT_EQ(p.result, OptionsResult::Run) << p.message;
    EXPECT_FALSE(offlineRun(p.options));
}
