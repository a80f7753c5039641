// The start-up order of the show and its end. Each step finishes before the
// next begins, all on the main thread.
//
// src/show is the program: start-up, the timeline and frame loop, benchmark
// mode, options, the run report and the command line. It stands on the
// scenes and every floor below; only the recording (src/record) and main
// stand on it.
#pragma once
#include "platform/audio/audio.h"
#include "show/command_line.h"
#include "show/options.h"

// Where an off-line run (--record, --shot) takes the sound that the capture
// device plays; set before startShow (none: the sound goes nowhere).
void setOfflineAudioSink(AudioSink sink, void* user);

// Step 3, and the reset every test uses: the run's end (platform/run_end/run_end.h),
// the show's clock, the benchmark's counts and figures (core/counters.h), the
// progress count and the scratch buffers back to a run that has not begun.
// The clock's start (step 2) stays, and so do the command line and its
// benchmark flag (step 1) and a quit signal that has come.
void resetShowState();

// Steps 7 and 8: meshes 1 to 6, the camera paths, the boot lines, the tunnel
// and the stars, in the order of their random draws (a test that builds the
// scene data seeds the sequence with 54 and calls this, as start-up does).
void buildMeshesAndSceneData();

// Steps 2 ... 11: everything from the start time to the start of the music.
// False when the display (or, later, the sound output) cannot be opened;
// the reason is already on stderr.
bool startShow(const ShowOptions& options);

// The whole run after readCommandLine: start-up, the frame loop, the teardown. Returns the exit
// status: 0 after the show or a quit, 1 when the display or the sound device
// cannot be opened. (The design's status 1 after a normal show reads as a
// failure to every shell and script, so a normal end is 0 here.)
int runShow(const ShowOptions& options);
