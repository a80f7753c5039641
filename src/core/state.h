// The ground floor: the process-wide state of the show that every subsystem
// reads (the benchmark flag, the quit flag, the clocks, the text scratch
// buffers, the one random sequence and the number conversions). src/core sits
// on src/platform alone; text, geometry, textures, music, layers, scenes, the
// show and the recording stand on it, and nothing here includes them.
// Everything here lives on the main thread unless a comment says otherwise.
#pragma once
#include <cstdint>

// 1 when the first argument is exactly "-bmark" (show/command_line.h reads it).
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
// The music position the frame read at its start; the scene bodies use these
// rather than asking again, so a frame sees one row throughout.
extern uint8_t frameRow;
extern uint8_t frameOrder;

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
