// The frame grid of off-line runs and the command line that starts them.
#include "record/split.h"
#include "record/targets.h"
#include "show/options.h"
#include "platform/thread/thread.h"
#include "support/affinity.h"
#include "support/parse.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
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
        {"--record", "/tmp/x.mp4", "--jobs", "0"},
        {"--record", "/tmp/x.mp4", "--jobs", "many"},
        {"--record", "/tmp/x.mkv", "--record-part", "10", "10"},
        {"--record", "/tmp/x.mkv", "--record-part", "10"},
        {"--record-part", "0", "10"},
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

namespace {
// What every split must be: in order, covering the frames once, no more
// stretches than processes, and inner boundaries on whole milliseconds.
void expectSoundSplit(const std::vector<RecordPart>& parts, uint64_t first, uint64_t end, uint32_t fps,
                      uint32_t jobs) {
    ASSERT_FALSE(parts.empty());
    EXPECT_LE(parts.size(), jobs);
    EXPECT_EQ(parts.front().first, first);
    EXPECT_EQ(parts.back().end, end);
    for (size_t k = 0; k < parts.size(); ++k) {
        EXPECT_LT(parts[k].first, parts[k].end) << k;
        if (k > 0) {
            EXPECT_EQ(parts[k].first, parts[k - 1].end) << k;
            EXPECT_EQ(parts[k].first * 1000 % fps, 0u) << "boundary " << parts[k].first << " at " << fps << " fps";
        }
    }
}
} // namespace

TEST(RecordSplit, StretchesCoverTheFramesInOrder) {
    struct Case {
        uint64_t first, end;
        uint32_t fps, jobs;
    };
    const Case cases[] = {
        {0, 9936, 60, 7},  // the whole show
        {0, 9936, 60, 64}, // more processes than are worth it
        {0, 9936, 60, 1},
        {4140, 9936, 60, 4}, // from --start 69000
        {0, 332, 2, 5},
        {0, 1160, 7, 3},  // 7 fps: a whole millisecond every 7th frame
        {0, 166, 1, 8},
        {9900, 9936, 60, 8}, // the last 36 frames
        {0, 166, 999, 4},    // no inner frame at a whole millisecond
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "-" << c.end << " at " << c.fps << " fps, " << c.jobs);
        expectSoundSplit(planRecordParts(c.first, c.end, c.fps, c.jobs), c.first, c.end, c.fps, c.jobs);
    }
}

TEST(RecordSplit, TheWholeShowUsesEveryProcessAndALittleWorkUsesOne) {
    std::vector<RecordPart> parts = planRecordParts(0, 9936, 60, 7);
    EXPECT_EQ(parts.size(), 7u);
    // Stretches of the dear windows (5 to 9) are shorter than those of the
    // cheap ones; none is a sliver.
    for (const RecordPart& p : parts)
        EXPECT_GT(p.end - p.first, 400u);
    EXPECT_GT(parts.front().end - parts.front().first, parts[4].end - parts[4].first);
    // Six end-screen frames are not worth a second process.
    EXPECT_EQ(planRecordParts(1650, 1656, 10, 8).size(), 1u);
    EXPECT_TRUE(planRecordParts(10, 10, 60, 4).empty());
}

TEST(RecordSplit, JobsComeFromTheCommandLineFirst) {
    // Asks for no more than the processors it may use (under taskset -c 0 that
    // is 1), so the number given is the number taken.
    const uint32_t usable = static_cast<uint32_t>(usableProcessors());
    const uint32_t asked = std::min(3u, usable);
    ShowOptions o;
    o.jobs = asked;
    EXPECT_EQ(recordJobs(o), asked);
    o.jobs = 0;
    EXPECT_GE(recordJobs(o), 1u);
    EXPECT_LE(recordJobs(o), 8u);
}

TEST(RecordSplit, JobsAreCappedByTheCoresAndSaySo) {
    ShowOptions o;
    o.jobs = 64;
    std::string capped;
    uint32_t jobs = recordJobs(o, &capped);
    EXPECT_LE(jobs, std::max(1u, static_cast<uint32_t>(usableProcessors())));
    EXPECT_GE(jobs, 1u);
    if (jobs < 64) {
        EXPECT_NE(capped.find("using " + std::to_string(jobs)), std::string::npos) << capped;
    }
    o.jobs = 1;
    capped.clear();
    EXPECT_EQ(recordJobs(o, &capped), 1u);
    EXPECT_TRUE(capped.empty());
}

#ifdef __linux__
// Confined to two processors (taskset, a cpuset), a recording runs at most
// two processes, and one by default (fewer than 6 cores), whatever the
// machine has.
TEST(RecordSplit, JobsFollowTheAffinityMask) {
    const SavedAffinity saved = currentAffinity();
    if (saved.processors < 3)
        GTEST_SKIP() << "needs three processors";
    ASSERT_TRUE(confineToTwoProcessors(saved));
    ShowOptions o;
    o.jobs = 64;
    std::string capped;
    uint32_t asked = recordJobs(o, &capped);
    o.jobs = 0;
    uint32_t byDefault = recordJobs(o);
    restoreAffinity(saved);
    EXPECT_EQ(asked, 2u);
    EXPECT_NE(capped.find("(2 usable cores"), std::string::npos) << capped;
    EXPECT_EQ(byDefault, 1u);
}
#endif

// The memory split recording counts covers what its processes were measured
// to take at their peaks (VmHWM, in MB): a share, and the encoder beside the
// shares on so many cores.
TEST(RecordSplit, MemoryCountedCoversTheMeasuredPeaks) {
    struct Peak {
        int width, height;
        unsigned cores;
        uint64_t share, encoder; // 0: not measured
    };
    // clang-format off
    const Peak peaks[] = {
        {  800,  600, 13, 217,  252 },
        { 1920, 1080,  2,   0,  426 },
        { 1920, 1080, 13, 299,  823 },
        { 3840, 2160,  2,   0, 1448 },
        { 3840, 2160,  6, 494, 1940 },
        { 3840, 2160, 13, 506, 2801 },
    };
    // clang-format on
    for (const Peak& p : peaks) {
        EXPECT_GE(recordShareMegabytes(p.width, p.height), p.share) << p.width << "x" << p.height;
        EXPECT_GE(recordEncoderMegabytes(p.width, p.height, p.cores), p.encoder)
            << p.width << "x" << p.height << " on " << p.cores << " cores";
    }
    // The encoder's part grows with the frame and with the cores.
    EXPECT_GT(recordEncoderMegabytes(3840, 2160, 13), recordEncoderMegabytes(3840, 2160, 2));
    EXPECT_GT(recordEncoderMegabytes(3840, 2160, 2), 4 * recordEncoderMegabytes(800, 600, 2));
}
