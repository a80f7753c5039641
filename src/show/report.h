// The run's figures as one JSON object (--report FILE, "-" for stdout),
// written at the end of every run. The start-up part is taken when the music
// starts; the rest when the frame loop has ended.
#pragma once
#include "platform/run_end/run_end.h"

#include <cstdint>
#include <string>

// The start-up mesh code registers each finished start-up mesh here, in
// order; the report lists the meshes registered before the music starts.
void reportMesh(int32_t vertices, int32_t faces, int32_t edges);
// Forgets the registered meshes and the captured start-up figures.
void resetReport();

// Takes precalcMs, the progress steps, the random draws so far, the texture
// keys of the store and the registered meshes. Called right after
// takePrecalcTime.
void captureStartupReport();

// Takes the music start (the clock at demo time 0), the start offset
// (--start MS), the song frame the sound started from and the device's output
// latency. Called once the clock of the show has its origin.
void reportMusicStart(uint32_t startMs);

// The whole object, one line. mode is "window", "headless" or "record".
std::string reportJson(const char* mode);
// A report's text (reportJson's) with its "ended" field set to reason; the
// text as it came when it has no such field.
std::string withEndReason(const std::string& json, EndReason reason);

// Before the show: false with a reason when path cannot be written (a missing
// or unwritable folder, a folder in its place). "-" always passes.
bool checkReportPath(const std::string& path, std::string& error);
// For the run functions, both true and silent when path is empty: the check
// before the show and the report after it, each printing one line on stderr
// when it fails.
bool reportPathUsable(const std::string& path);
bool writeRunReport(const std::string& path, const char* mode);
// The report of a run that could not go on (a display or sound device that
// does not open, a full disk, an encoder that fails): "ended" says "signal"
// when a quit signal came first, else "failure".
bool writeFailedRunReport(const std::string& path, const char* mode);

// Writes text to path through a temporary file in the same folder that is
// renamed over it, or to stdout for "-". False with a reason on any failure;
// no partial file is left behind.
bool writeReport(const std::string& path, const std::string& text, std::string& error);
