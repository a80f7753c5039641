// Boot console lines and the typing clock of window 7.
#include "scenes/07_boot_lines.h"

#include "scenes/scene_kit.h"

#include "core/state.h"

#include <cstdio>
#include <cstring>


namespace {
// clang-format off
const char* const bootLineTexts[bootLineCount] = {
    "[L01] Power on...                    OK", // 0
    "[L01] Checking power sources...      OK", // 1
    "[L02] Entering level 2...            OK", // 2
    "[L02] Bootup main mainframe...       OK", // 3
    "[L02] Mainframe self diagnostics...  OK", // 4
    "[L03] Entering level 3...            OK", // 5
    "[L03] Global system diagnostics...   OK", // 6
    "[L03] Engine power source...         OK", // 7
    "[L03] Navigation power source...     OK", // 8
    "[L04] Entering level 4...            OK", // 9
    "[L04] Start main engines...          OK", // 10
    "[L04] Measuring engine data...       OK", // 11
    "[L05] Entering level 5...            OK", // 12
    "[L05] Secondary systems check...     OK", // 13
    "[L10] All systems fully functional...OK", // 14
};
// clang-format on

// The line cut after col characters, then the cursor letter.
void cursorText(int32_t line, int32_t col, char letter, char* out) {
    std::memcpy(out, sceneState().bootLines[line], static_cast<size_t>(col));
    out[col] = letter;
    out[col + 1] = 0;
}
} // namespace

void fillBootLines() {
    // The texts hold no format directives; "%s" keeps it that way for any text.
    for (int i = 0; i < bootLineCount; ++i)
        std::snprintf(sceneState().bootLines[i], bootLineBytes, "%s", bootLineTexts[i]);
}

BootCursor bootCursorAt(uint32_t s) {
    BootCursor c;
    c.typed = nearestInt(static_cast<float>(static_cast<double>(s) / 23.05));
    c.line = c.typed / bootStepsPerLine;
    c.col = c.typed % bootStepsPerLine;
    return c;
}

int bootConsoleDraws(uint32_t s, BootDraw out[bootDrawMax]) {
    BootCursor c = bootCursorAt(s);
    int n = 0;
    for (int i = 0; i < bootLineCount; ++i) {
        if (i < c.line) {
            out[n].row = i + 9;
            std::memcpy(out[n].text, sceneState().bootLines[i], bootLineBytes);
            out[n].text[bootLineBytes - 1] = 0;
            ++n;
        } else if (i == c.line) {
            // A cursor column past the line's end would read beyond its text;
            // the lines are 39 long and col stops at 39, so this only guards.
            int32_t col = c.col <= bootLineLength ? c.col : bootLineLength;
            out[n].row = i + 9;
            cursorText(i, col, 'W', out[n].text);
            ++n;
            out[n].row = i + 9;
            cursorText(i, col, 'I', out[n].text);
            ++n;
        }
    }
    return n;
}
