// The process-wide state of the show that many subsystems read: the argument
// table, the benchmark flag, the quit flag, the demo clock, the text scratch
// buffers and the one random sequence. Everything here lives on the main
// thread unless a comment says otherwise.
#pragma once
#include <cstdint>

// ---- Command line -----------------------------------------------------------

// The raw argument table: up to 32 pieces of the command line, cut in place.
// Entry 0 is the text before the first space.
constexpr int argumentTableSize = 32;
struct ArgumentTable {
    char* pieces[argumentTableSize];
    int count;
};

// Splits a command line in place at every space (0x20) and nothing else:
// quotes stay in the pieces, two spaces make an empty piece and a trailing
// space an empty last piece. Pieces beyond the 32 entries are dropped (their
// spaces are still cut), never written past the table.
void splitCommandLine(char* line, ArgumentTable& table);

// 1 when entry 1 of the table exists and is exactly "-bmark".
int32_t benchmarkFlagOf(const ArgumentTable& table);

extern int32_t benchmarkMode;

// ---- Random sequence ----------------------------------------------------------

// A copy of the classic runtime generator: state = state * 214013 + 2531011,
// result (state >> 16) & 0x7FFF. Seeded once with 54 while the command line is
// read; the whole content of the show depends on the order of the draws.
void seedRandom(uint32_t seed);
int32_t randomNext();          // 0 ... 32767
int32_t randomBelow(int32_t n); // randomNext() % n, n > 0
uint64_t randomDraws();        // values taken since the last seed
uint32_t randomState();

// ---- Clocks and flags -----------------------------------------------------------

extern uint32_t programStartTime; // clock ms when the command line had been read
extern uint32_t musicStartTime;   // clock ms right before playback starts
extern uint32_t demoTime;         // ms since the music start, read once per frame
extern bool quitRequested;        // set by the message pump and the teardown

// ---- Scratch buffers ----------------------------------------------------------

// Every text line drawn with the bitmap font is formatted into textScratch;
// resultScratch takes only the benchmark result number. Both 20480 bytes in
// static storage, cleared at start-up.
constexpr int textScratchSize = 20480;
extern char* textScratch;
extern char* resultScratch;
void allocateScratchBuffers();

// ---- Numbers --------------------------------------------------------------------

// Float to int32, nearest with ties to even (1.5 -> 2, 2.5 -> 2, -0.5 -> 0).
// Every float-to-integer conversion of the show rounds this way unless it says
// that it truncates.
int32_t nearestInt(float x);
int32_t nearestInt(double x);
