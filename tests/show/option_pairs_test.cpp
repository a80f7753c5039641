// Options that the rest of the command line would leave without effect, and
// outputs that would overwrite each other, are refused before any work, each
// with one line naming the pair.
#include "show/options.h"
#include "show/test_hooks.h"
#include "support/parse.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

TEST(OptionPairs, RefusedWithTheirNames) {
    // An empty folder to record into, with the report inside it.
    const std::string frames = "/tmp/zyn-frames-test-" + std::to_string(getpid());
    // The process id in the name keeps two test processes running at once from sharing this
    // folder.
    std::filesystem::create_directories(frames);
    struct Case {
        std::vector<std::string> args;
        // A piece of the expected message, not the whole of it, so the wording around it may
        // change without touching the table.
        const char* says;
    } cases[] = {
        {{"--export-wav", "/tmp/s.wav", "--record", "/tmp/x.mp4"}, "does not go with --record"},
        {{"--export-wav", "/tmp/s.wav", "--shot", "10", "/tmp/x.png"}, "does not go with --shot"},
        {{"--export-wav", "/tmp/s.wav", "--report", "-"}, "does not go with --report"},
        {{"--export-wav", "/tmp/s.wav", "--headless"}, "does not go with --headless"},
        {{"-bmark", "--export-wav", "/tmp/s.wav"}, "does not go with -bmark"},
        {{"--headless", "--fps", "30"}, "--fps belongs to"},
        {{"--shot", "10", "/tmp/x.png", "--jobs", "2"}, "--jobs belongs to --record"},
        {{"--headless", "--display", "1"}, "--display chooses a monitor"},
        {{"--record", "/tmp/x.mp4", "--display", "1"}, "--display chooses a monitor"},
        {{"--record", "/tmp/x.mp4", "--vsync"}, "drop --vsync"},
        {{"--record", "/tmp/x.mp4", "--report", "/tmp/x.mp4"}, "name the same file"},
        {{"--record", "/tmp/x.mp4", "--report", "/tmp/../tmp/./x.mp4"}, "name the same file"},
        {{"--shot", "10", "/tmp/x.png", "--report", "/tmp/x.png"}, "name the same file"},
        {{"--record", frames, "--report", frames + "/r.json"}, "name the same file"},
        {{"--record", "/tmp/x.mp4", "--start", "165599"}, "leaves no frame"},
        {{"--record", "/tmp/frames", "--start", "165500", "--fps", "5"}, "leaves no frame"},
        {{"--record", "/tmp/x.mp4", "--jobs", " 3"}, "--jobs needs"},
        {{"--record", "/tmp/x.mp4", "--jobs", "+3"}, "--jobs needs"},
        {{"--window", "--display", "-1"}, "--display needs"},
        {{"--shot", "10", "/tmp/"}, "not a folder"},
    };
    // Every row is parsed on its own and has to pass three checks: the result is Error, the
    // message holds the row's piece, and the message is a single line.
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        // The failure text prints args[0] and args[1], so a new row needs at least two arguments
        // even when one would trigger the refusal.
        EXPECT_EQ(p.result, OptionsResult::Error) << c.args[0] << " " << c.args[1];
        EXPECT_NE(p.message.find(c.says), std::string::npos) << c.args[0] << " " << c.args[1] << ": " << p.message;
        EXPECT_EQ(p.message.find('\n'), std::string::npos) << p.message;
    }
    // This form of remove throws on a folder that isn't empty, so the test also fails if a refused
    // command line left something in it.
    std::filesystem::remove(frames);
}

TEST(OptionPairs, WhatWorksTogetherIsTaken) {
    // Several rows are near neighbours of refused ones. Six frames at 60 a second fill the 100 ms
    // after 165500, whereas at --fps 5 a single frame lasts 200 ms, and that same start is refused
    // above.
    const std::vector<std::vector<std::string>> good = {
        {"--export-wav", "/tmp/s.wav", "--start", "1000"},
        {"--headless", "--report", "-"},
        {"--window", "--display", "0"},
        {"--record", "/tmp/x.mkv", "--fps", "5", "--jobs", "2", "--report", "/tmp/r.json"},
        {"--record", "/tmp/x.mp4", "--start", "165500", "--fps", "60"}, // 6 frames
        {"--shot", "10", "/dev/null", "--report", "-"},
    };
    for (const auto& args : good) {
        Parsed p = parse(args);
        // The message is printed on failure because it names the refusal that was not expected.
        EXPECT_EQ(p.result, OptionsResult::Run) << args[0] << " " << args[1] << ": " << p.message;
    }
}

// The benchmark flag is the command line's, read once: where it is off (a
// test's own state), an argv[1] of -bmark is passed over and refuses nothing.
TEST(OptionPairs, TheBenchmarkFlagComesFromTheCommandLineReadOnce) {
    std::string args[] = {"zyn", "-bmark", "--export-wav", "/tmp/s.wav"};
    // The pointers lead into the strings of args, which must outlive every parse. No null pointer
    // closes the array, so the count 4 passed below is what bounds it.
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data()};
    for (bool flag : {false, true}) {
        setBenchmarkModeForTest(flag);
        // Options and message are new in each pass, so nothing from the first parse can reach the
        // second.
        ShowOptions options;
        std::string message;
        EXPECT_EQ(parseOptions(4, argv, options, message), flag ? OptionsResult::Error : OptionsResult::Run) << flag;
        // Here the whole message is compared, and it must be empty when the flag is off.
        EXPECT_EQ(message, flag ? "--export-wav writes only the song and exits; it does not go with -bmark" : "");
    }
    // The flag outlives this test, so it is put back off for those that follow in the same
    // process.
    setBenchmarkModeForTest(false);
}
} // namespace
