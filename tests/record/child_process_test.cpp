// The child processes a split recording stands on: reads that wait no longer
// than asked, a wait on several children that says which one has bytes, the
// grace before a kill, and what the children inherit.
#include "platform/child_process/child_process.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
ChildProcess startShell(const std::string& script) {
    ChildProcess child;
    std::string error;
    EXPECT_TRUE(startChild(child, {"sh", "-c", script}, ChildPipe::Output, error)) << error;
    return child;
}

// Everything the child sends, to its end.
std::string readAll(ChildProcess& child) {
    std::string text;
    char buffer[256];
    for (int64_t n; (n = readFromChild(child, buffer, sizeof buffer, 5000)) >= 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST(ChildProcess, AReadWaitsOnlyAsLongAsAskedThenTakesWhatComesAndSeesTheEnd) {
    char buffer[16];
    // One that has not written yet gives 0 when the wait runs out, not -1.
    ChildProcess slow = startShell("sleep 30; printf late");
    EXPECT_EQ(readFromChild(slow, buffer, sizeof buffer, 50), 0);
    ChildProcess child = startShell("printf abc");
    EXPECT_EQ(readAll(child), "abc");
    EXPECT_EQ(readFromChild(child, buffer, sizeof buffer, 50), -1);
    EXPECT_EQ(finishChild(child), 0);
    releaseChild(child);
    releaseChild(slow);
}

TEST(ChildProcess, AWaitOnSeveralSaysWhichHasBytes) {
    ChildProcess quiet = startShell("sleep 30");
    ChildProcess talking = startShell("printf x; sleep 30");
    std::vector<bool> ready;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100 && (ready.empty() || !ready[1]); ++i)
        waitForChildren({&quiet, &talking}, 100, ready);
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_FALSE(ready[0]);
    EXPECT_TRUE(ready[1]);
    char c = 0;
    EXPECT_EQ(readFromChild(talking, &c, 1, 0), 1);
    EXPECT_EQ(c, 'x');
    // Nothing more from either: the wait runs out and says so.
    waitForChildren({&quiet, &talking}, 50, ready);
    EXPECT_EQ(ready, (std::vector<bool>{false, false}));
    releaseChild(quiet);
    releaseChild(talking);
    EXPECT_LT(secondsSince(start), 20.0); // asked to stop, not waited out
}

TEST(ChildProcess, OneThatIgnoresTheRequestIsKilledAfterTheGrace) {
    ChildProcess stubborn = startShell("trap '' TERM; printf ready; while :; do sleep 1; done");
    char buffer[8];
    ASSERT_GT(readFromChild(stubborn, buffer, sizeof buffer, 5000), 0); // the trap is set
    const auto start = std::chrono::steady_clock::now();
    stopChild(stubborn, 100);
    EXPECT_EQ(stubborn.pid, -1);
    EXPECT_LT(secondsSince(start), 10.0);
    releaseChild(stubborn);
}

TEST(ChildProcess, ChildrenInheritADefaultButNotOverTheUsersOwn) {
    setenv("ZYN_TEST_OWN", "user", 1);
    unsetenv("ZYN_TEST_NEW");
    setChildEnvironmentDefault("ZYN_TEST_OWN", "default");
    setChildEnvironmentDefault("ZYN_TEST_NEW", "default");
    ChildProcess child = startShell("printf '%s %s' \"$ZYN_TEST_OWN\" \"$ZYN_TEST_NEW\"");
    EXPECT_EQ(readAll(child), "user default");
    releaseChild(child);
}

TEST(ChildProcess, TheProgramKnowsItsOwnFileAndTheMemoryThereIs) {
    std::string error;
    const std::string self = ownProgramPath(error);
    EXPECT_NE(self.find("test_record"), std::string::npos) << self << " " << error;
    EXPECT_GT(availableMemoryMegabytes(), 0u);
}
