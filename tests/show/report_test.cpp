// The run report: what it captures when the music starts, its JSON text and
// how it is written.
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "core/window.h"
#include "music/audio_output.h"
#include "platform/clock/clock.h"
#include "show/benchmark.h"
#include "show/report.h"
#include "show/startup.h"
#include "show/test_hooks.h"
#include "support/gl_test.h"
#include "textures/texture_store.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class Report : public ::testing::Test {
protected:
    void SetUp() override {
        useHeadlessDisplay();
        resetReport();
        resetShowState();
        folder = fs::path(artefactPath("report")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    fs::path folder;
};

TEST_F(Report, StartUpFiguresAreThoseOfTheMomentTheMusicStarts) {
    seedRandom(54);
    for (int i = 0; i < 45; ++i)
        randomBelow(7);
    resetWorkImages(1);
    registerTexture("quote\"back\\slash", textureState().workImages[1]); // makes a progress step
    setProgressSteps(150);
    benchmark().precalcMs = 1234;
    reportMesh(2562, 5120, 7680);
    reportMesh(418, 832, 1248);
    int32_t lastEntry = textureState().store.count - 1;
    captureStartupReport();
    // Later changes are not part of the start-up figures.
    reportMesh(1, 2, 3);
    setProgressSteps(151);
    randomBelow(7);

    setBenchmarkModeForTest(0);
    benchmark().counts[0] = 250;
    benchmark().counts[1] = 437;
    showClock().demoTime = 9000;
    resetRunEnd();
    noteEndReason(EndReason::Escape);
    std::string json = reportJson("headless");
    EXPECT_TRUE(contains(json, "\"startup\": {\"precalcMs\": 1234, \"progressSteps\": 150, \"randomDraws\": 45, "))
        << json;
    EXPECT_TRUE(contains(json, "\"meshes\": [{\"vertices\": 2562, \"faces\": 5120, \"edges\": 7680}, "
                               "{\"vertices\": 418, \"faces\": 832, \"edges\": 1248}]}"))
        << json;
    // Keys are JSON strings whatever they hold; the store's keys come in order.
    EXPECT_TRUE(contains(json, "\"quote\\\"back\\\\slash\"]")) << json;
    EXPECT_EQ(std::string(textureState().store.entries[lastEntry].key), "quote\"back\\slash");
    // The off-screen driver's own name: llvmpipe, unless softpipe is asked for
    // (as the 32-bit ARM build's tests under emulation do).
    const char* driver = std::getenv("GALLIUM_DRIVER");
    const std::string renderer = driver && std::strcmp(driver, "softpipe") == 0 ? "softpipe" : "llvmpipe";
    EXPECT_TRUE(contains(json, "\"renderer\": \"" + renderer)) << json;
    EXPECT_TRUE(contains(json, "\"mode\": \"headless\", \"benchmark\": false")) << json;
    EXPECT_TRUE(contains(json, "\"cpuScore\": 250, \"windows\": [{\"window\": 1, \"frames\": 437, \"score\": 20.0735}"))
        << json;
    // Without benchmark mode no overlay formed the sum; the report forms it
    // from the final counts the same way.
    EXPECT_TRUE(contains(json, "\"benchSum\": 270.0735, \"benchScore\": 270, \"demoTimeEnd\": 9000, "
                               "\"ended\": \"escape\"}"))
        << json;
    resetRunEnd();
}

// The sound's start as a --start run on the capture device takes it: the
// clock at demo time 0 (which may lie before the clock's zero, modulo 2^32),
// the offset, the frame the device started at, no latency.
TEST_F(Report, SoundFiguresAreThoseOfTheMusicStart) {
    useVirtualClock(500);
    ASSERT_TRUE(openAudioOutput(44100, AudioBackend::Capture));
    ASSERT_TRUE(startPlayback(nullptr, 441000));
    showClock().musicStart = firstSoundHeardMs(100) - 10000;
    reportMusicStart(10000);
    closeAudioOutput();
    std::string json = reportJson("record");
    EXPECT_TRUE(contains(json, "\"sound\": {\"musicStart\": 4294957796, \"startMs\": 10000, "
                               "\"startFrame\": 441000, \"outputLatencyMs\": 0.0, \"resyncs\": 0, \"lost\": null}, "
                               "\"cpuScore\": "))
        << json;
}

TEST_F(Report, BenchmarkRunsReportTheLastOverlayFigures) {
    // No frame in windows 1 to 9: the overlay never ran, the score stays 0.
    setBenchmarkModeForTest(1);
    benchmark().counts[0] = 250;
    std::string json = reportJson("window");
    EXPECT_TRUE(contains(json, "\"benchmark\": true")) << json;
    EXPECT_TRUE(contains(json, "\"benchSum\": 0.0000, \"benchScore\": 0,")) << json;
    setBenchmarkModeForTest(0);
}

TEST_F(Report, WritesThroughATemporaryFileAndReplacesAnOldReport) {
    fs::path path = folder / "run.json";
    std::ofstream(path) << "old contents that are longer than the new ones";
    std::string error;
    ASSERT_TRUE(checkReportPath(path.string(), error)) << error;
    ASSERT_TRUE(writeReport(path.string(), "{\"a\": 1}\n", error)) << error;
    EXPECT_EQ(slurp(path), "{\"a\": 1}\n");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1); // no temporary left beside it
    EXPECT_NE(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(Report, RefusesPathsItCannotWriteWithAReason) {
    fs::create_directories(folder / "a folder");
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {(folder / "missing" / "run.json").string(), "does not exist"},
        {(folder / "a folder").string(), "is a folder"},
        {(folder / "a folder").string() + "/", "not a folder"},
        {"", "needs a file name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(checkReportPath(c.path, error)) << c.path;
        EXPECT_TRUE(contains(error, c.reason)) << c.path << ": " << error;
        error.clear();
        EXPECT_FALSE(writeReport(c.path, "{}\n", error)) << c.path;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(fs::is_directory(folder / "a folder"));
    std::string error;
    EXPECT_TRUE(checkReportPath("-", error));
}

} // namespace

#include "show/options.h"
#include "show/startup.h"
#include "support/parse.h"

namespace {

TEST(ReportOption, TakesOneFileNameOrDash) {
    struct Case {
        std::vector<std::string> args;
        OptionsResult result;
        std::string path; // or a piece of the message
    } cases[] = {
        {{"--report", "run.json"}, OptionsResult::Run, "run.json"},
        {{"-bmark", "--headless", "--report", "-"}, OptionsResult::Run, "-"},
        {{"--report"}, OptionsResult::Error, "needs a file name"},
        {{"--report", ""}, OptionsResult::Error, "needs a file name"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.result, c.result) << c.path;
        if (p.result == OptionsResult::Run)
            EXPECT_EQ(p.options.reportPath, c.path);
        else
            EXPECT_NE(p.message.find(c.path), std::string::npos) << p.message;
    }
    EXPECT_NE(std::string(helpText()).find("--report FILE"), std::string::npos);
}

} // namespace

namespace {

// A split recording passes on the report of the process that recorded the last
// frames; when the run then fails or is stopped, the end it names is the run's.
TEST(ReportEnd, TheRunsOwnEndReplacesTheOneAShareSaw) {
    const std::string share = "{\"mode\": \"record\", \"demoTimeEnd\": 165400, \"ended\": \"end\"}\n";
    EXPECT_EQ(withEndReason(share, EndReason::Signal),
              "{\"mode\": \"record\", \"demoTimeEnd\": 165400, \"ended\": \"signal\"}\n");
    EXPECT_EQ(withEndReason(share, EndReason::Failure),
              "{\"mode\": \"record\", \"demoTimeEnd\": 165400, \"ended\": \"failure\"}\n");
    EXPECT_EQ(withEndReason("{\"mode\": \"record\"}\n", EndReason::Signal), "{\"mode\": \"record\"}\n");
    EXPECT_EQ(withEndReason("{\"ended\": \"", EndReason::Signal), "{\"ended\": \"");
}

} // namespace
