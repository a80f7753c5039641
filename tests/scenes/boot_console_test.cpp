#include "scenes/07_boot_lines.h"
#include "scenes/scene_kit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(BootLines, FifteenLinesOfThirtyNineEndingInOk) {
    fillBootLines();
    for (int i = 0; i < bootLineCount; ++i) {
        std::string line = sceneState().bootLines[i];
        EXPECT_EQ(line.size(), 39u) << i;
        EXPECT_EQ(line.substr(37), "OK") << i;
        EXPECT_EQ(line[0], '[') << i;
    }
    EXPECT_STREQ(sceneState().bootLines[0], "[L01] Power on...                    OK");
    EXPECT_STREQ(sceneState().bootLines[14], "[L10] All systems fully functional...OK");
}

TEST(BootCursor, TypingClock) {
    struct Case {
        uint32_t s;
        int32_t typed, line, col;
    };
    // clang-format off
    const Case cases[] = {
        {     0,   0,  0,  0 }, // only the cursor
        {    11,   0,  0,  0 }, // first step at 0.5 x 23.05 = 11.525 ms
        {    12,   1,  0,  1 },
        {   899,  39,  0, 39 }, // line 0 typed out, cursor after its "OK"
        {   910,  39,  0, 39 },
        {   911,  40,  1,  0 }, // 39.5 x 23.05 = 910.475: next line starts
        { 12896, 559, 13, 39 },
        { 12897, 560, 14,  0 }, // the last line starts typing
        { 13799, 599, 14, 39 }, // the window's last millisecond
    };
    // clang-format on
    for (const Case& c : cases) {
        BootCursor b = bootCursorAt(c.s);
        EXPECT_EQ(b.typed, c.typed) << c.s;
        EXPECT_EQ(b.line, c.line) << c.s;
        EXPECT_EQ(b.col, c.col) << c.s;
    }
}

namespace {
std::string cut(int line, int col, char letter) {
    return std::string(sceneState().bootLines[line], static_cast<size_t>(col)) + letter;
}
} // namespace

TEST(BootConsole, DrawsFinishedLinesThenTheTwoCursorLetters) {
    fillBootLines();
    struct Case {
        uint32_t s;
        int finished; // complete lines drawn before the cursor
        int cursorLine, cursorCol;
    };
    // clang-format off
    const Case cases[] = {
        {     0,  0,  0,  0 },
        {   899,  0,  0, 39 },
        {   911,  1,  1,  0 },
        { 12897, 14, 14,  0 },
        { 13799, 14, 14, 39 },
    };
    // clang-format on
    for (const Case& c : cases) {
        BootDraw draws[bootDrawMax];
        int n = bootConsoleDraws(c.s, draws);
        ASSERT_EQ(n, c.finished + 2) << c.s;
        for (int i = 0; i < c.finished; ++i) {
            EXPECT_EQ(draws[i].row, i + 9);
            EXPECT_STREQ(draws[i].text, sceneState().bootLines[i]);
        }
        EXPECT_EQ(draws[n - 2].row, c.cursorLine + 9) << c.s;
        EXPECT_EQ(draws[n - 1].row, c.cursorLine + 9) << c.s;
        EXPECT_EQ(draws[n - 2].text, cut(c.cursorLine, c.cursorCol, 'W')) << c.s;
        EXPECT_EQ(draws[n - 1].text, cut(c.cursorLine, c.cursorCol, 'I')) << c.s;
    }
    // At s = 0 the cursor is all there is: "W" and "I" in column 1 of row 9.
    BootDraw first[bootDrawMax];
    ASSERT_EQ(bootConsoleDraws(0, first), 2);
    EXPECT_STREQ(first[0].text, "W");
    EXPECT_STREQ(first[1].text, "I");
}

TEST(BootConsole, PastTheLastLineEverythingStandsWithoutCursor) {
    // A time beyond the window (the cursor would be on line 15) never reads
    // past the fifteen lines.
    fillBootLines();
    BootDraw draws[bootDrawMax];
    for (uint32_t s : {13830u, 20000u, 4000000000u}) {
        int n = bootConsoleDraws(s, draws);
        ASSERT_EQ(n, bootLineCount) << s;
        EXPECT_STREQ(draws[14].text, sceneState().bootLines[14]);
        EXPECT_EQ(draws[14].row, 23);
    }
}
