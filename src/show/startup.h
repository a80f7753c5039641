// The start-up order of the show and its end. Each step finishes before the
// next begins, all on the main thread.
//
// src/show is the program: start-up, the timeline and frame loop, benchmark
// mode, options, the run report and the command line. It stands on the
// scenes and every floor below; only the recording (src/record) and main
// stand on it.
#pragma once
#include "platform/audio.h"
#include "show/command_line.h"
#include "show/options.h"

extern ArgumentTable argumentTable;

// Where an off-line run (--record, --shot) takes the sound that the capture
// device plays; set before startShow.
extern AudioSink offlineAudioSink;
extern void* offlineAudioSinkUser;

// Fills the argument table from argv (the system has split the line already;
// at most 32 entries are kept), seeds the random sequence with 54 and sets
// benchmarkMode from entry 1.
void readCommandLine(int argc, char** argv);

// Steps 2 ... 11: everything from the start time to the start of the music.
// False when the display (or, later, the sound output) cannot be opened;
// the reason is already on stderr.
bool startShow(const ShowOptions& options);

// The whole run: start-up, the frame loop, the teardown. Returns the exit
// status: 0 after the show or a quit, 1 when the display or the sound device
// cannot be opened. (The design's status 1 after a normal show reads as a
// failure to every shell and script, so a normal end is 0 here.)
int runShow(int argc, char** argv, const ShowOptions& options);
