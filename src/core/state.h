// The ground floor: the process-wide state of the show that every subsystem
// reads: the show's clock, the text scratch buffers, the one random sequence
// and the number conversions. (How the run ends is platform/run_end/run_end.h; the
// benchmark's counts core/counters.h; the command line and its benchmark flag
// show/command_line.h.) src/core sits
// on src/platform alone; text, geometry, textures, music, layers, scenes, the
// show and the recording stand on it, and nothing here includes them.
// Everything here lives on the main thread unless a comment says otherwise.
#pragma once
#include <cstdint>

// ---- Random sequence ----------------------------------------------------------

// A copy of the classic runtime generator: state = state * 214013 + 2531011,
// result (state >> 16) & 0x7FFF. Seeded once with 54 while the command line is
// read; the whole content of the show depends on the order of the draws.
void seedRandom(uint32_t seed);
int32_t randomNext();          // 0 ... 32767
int32_t randomBelow(int32_t n); // randomNext() % n, n > 0
uint64_t randomDraws();        // values taken since the last seed
uint32_t randomState();

// ---- The show's clock -------------------------------------------------------------

struct ShowClock {
    uint32_t programStart = 0; // clock ms when the command line had been read
    uint32_t musicStart = 0;   // clock ms at demo time 0 (when the first frame is heard)
    uint32_t demoTime = 0;     // ms since the music start, read once per frame
    // The music position the frame read at its start; the scene bodies use
    // these rather than asking again, so a frame sees one row throughout.
    uint8_t row = 0;
    uint8_t order = 0;
};
ShowClock& showClock();

// ---- Scratch buffers ----------------------------------------------------------

// Every text line drawn with the bitmap font is formatted into text; result
// takes only the benchmark result number. Both in static storage, so a test
// that draws text needs no set-up; cleared at start-up.
constexpr int textScratchSize = 20480;
struct ScratchBuffers {
    char text[textScratchSize];
    char result[textScratchSize];
};
ScratchBuffers& scratchBuffers();
void allocateScratchBuffers();

// ---- Numbers --------------------------------------------------------------------

// Float to int32, nearest with ties to even (1.5 -> 2, 2.5 -> 2, -0.5 -> 0).
// Every float-to-integer conversion of the show rounds this way unless it says
// that it truncates.
int32_t nearestInt(float x);
int32_t nearestInt(double x);
