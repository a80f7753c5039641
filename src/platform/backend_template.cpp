// The template of a platform backend: for every seam, what a new backend
// fills, in the order of the seam's record (platform/<seam>/<seam>_backend.h,
// which says what each entry does). It is compiled in every build as a check
// and linked into none (the target zyn_backend_template): a record that gains,
// loses or reorders an entry stops the build here until this file follows, so
// the template always matches the records.
//
// Adding backend <x> to seam <s>:
//   1. Copy the seam's section into src/platform/<s>/<s>_<x>.cpp. Open it with
//      what the backend does, what it supports and what it lacks.
//   2. Rename the namespace to <x>, keep it inside an unnamed one, and give
//      each function its body (the front's names may stay: the namespace keeps
//      them apart). Helpers of its own go beside it as <helper>_<x>.cpp.
//   3. Put <x> in the list of the builds that link it in cmake/backends.cmake
//      (ZYN_LINUX_BACKENDS, ZYN_WINDOWS_BACKENDS, ZYN_WEB_BACKENDS), or a new
//      build's list beside them; every other build drops it by its suffix.
// A backend that leaves an entry out, fills two in the wrong order or gives one
// the wrong type does not compile: every table is written with designated
// initialisers, and a missing one is an error.
//
// The fronts never change for a backend: they call whatever table the build
// links.
#include "platform/audio/audio_backend.h"
#include "platform/child_process/child_process_backend.h"
#include "platform/clock/clock_backend.h"
#include "platform/display/display_backend.h"
#include "platform/files/files_backend.h"
#include "platform/media_files/media_files_backend.h"
#include "platform/output_file/output_file_backend.h"
#include "platform/program_entry/program_entry_backend.h"
#include "platform/run_end/run_end_backend.h"
#include "platform/text_raster/text_raster_backend.h"
#include "platform/thread/thread_backend.h"

// ---- audio (audio_backend.h) ------------------------------------------------
// The tables: systemAudioOps (the system's device), nullAudioOps,
// captureAudioOps.
namespace backend_template::audio {
// Opens the device, nothing playing yet; false with *error set (or left
// "" for the front's own line).
bool open(const AudioDeviceSettings& settings, const char** error);
// Plays the ring from firstFrame on, round and round; false with *error.
bool start(const int16_t* ring, uint32_t ringFrames, uint32_t firstFrame, const char** error);
uint64_t position(); // the frame being heard, not wrapped
AudioDeviceTiming timing();
void ringWritten();                // publishes the ring's writes to the device's thread
const char* lost();                // why the device stopped during the run, or ""
void setPosition(uint64_t frames); // an off-line run's own count of frames
void close();
} // namespace backend_template::audio

const AudioBackendOps systemAudioOps = {
    .open = backend_template::audio::open,
    .start = backend_template::audio::start,
    .position = backend_template::audio::position,
    .timing = backend_template::audio::timing,
    .ringWritten = backend_template::audio::ringWritten,
    .lost = backend_template::audio::lost,
    .setPosition = backend_template::audio::setPosition,
    .close = backend_template::audio::close,
};

// ---- display (display_backend.h) --------------------------------------------
// The tables: windowDisplayOps and headlessDisplayOps (one backend may fill
// both, as the Win32 and web ones do).
namespace backend_template::display {
// Opens the surface with its 800 x 600 frame target and makes the context
// current; false with *error set to one line.
bool open(const DisplaySettings&, const char** error);
void swap(PresentKind);       // presents the frame (or, headless, paces it)
void setSwapInterval(int);    // 0 or 1 where the system can
DisplayEvent poll();          // the next event, never waiting
void push(DisplayEvent);      // an event for poll to give back (tests)
void close();                 // the context and the surface go
void* proc(const char* name); // the context's entry points
} // namespace backend_template::display

const DisplayBackendOps windowDisplayOps = {
    .open = backend_template::display::open,
    .swap = backend_template::display::swap,
    .setSwapInterval = backend_template::display::setSwapInterval,
    .poll = backend_template::display::poll,
    .push = backend_template::display::push,
    .close = backend_template::display::close,
    .proc = backend_template::display::proc,
};

// ---- clock (clock_backend.h) ------------------------------------------------
namespace backend_template::clock {
uint32_t ms(); // the system's milliseconds, wrapping (systemClockMs)
uint64_t us(); // its microseconds, not wrapped (systemClockUs)
} // namespace backend_template::clock

const ClockBackendOps clockOps = {
    .ms = backend_template::clock::ms,
    .us = backend_template::clock::us,
};

// ---- thread (thread_backend.h) ----------------------------------------------
namespace backend_template::thread {
bool start(ThreadBody body); // a detached thread, time-critical where allowed
void sleep(uint32_t ms);
int32_t usableProcessors(); // the process's affinity, at least 1
// Sleep while word holds seen (may return early); wake every sleeper.
void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t seen);
void wakeWaiters(std::atomic<uint32_t>& word);
} // namespace backend_template::thread

const ThreadBackendOps threadOps = {
    .start = backend_template::thread::start,
    .sleep = backend_template::thread::sleep,
    .usableProcessors = backend_template::thread::usableProcessors,
    .waitWhileEquals = backend_template::thread::waitWhileEquals,
    .wakeWaiters = backend_template::thread::wakeWaiters,
};

// ---- files (files_backend.h) ------------------------------------------------
namespace backend_template::files {
FILE* open(const std::string& path, const char* mode); // fopen by UTF-8 name
bool isFolder(const std::string& path);
bool folderWritable(const std::string& folder);
// A new file beside path under an unguessable name, created exclusively.
FILE* createBeside(const std::string& path, std::string& temporary);
bool replace(const std::string& from, const std::string& to); // a rename over to
void remove(const std::string& path);
std::filesystem::path pathOf(const std::string& utf8);
std::string utf8Of(const std::filesystem::path& path);
bool stderrIsTerminal();
uint32_t processId();
} // namespace backend_template::files

const FilesBackendOps filesOps = {
    .open = backend_template::files::open,
    .isFolder = backend_template::files::isFolder,
    .folderWritable = backend_template::files::folderWritable,
    .createBeside = backend_template::files::createBeside,
    .replace = backend_template::files::replace,
    .remove = backend_template::files::remove,
    .pathOf = backend_template::files::pathOf,
    .utf8Of = backend_template::files::utf8Of,
    .stderrIsTerminal = backend_template::files::stderrIsTerminal,
    .processId = backend_template::files::processId,
};

// ---- program_entry (program_entry_backend.h) --------------------------------
namespace backend_template::program_entry {
void useSystemArguments(int& argc, char**& argv); // the system's UTF-8 list, where it keeps one
void useSystemConsole();                          // write to the starter's console
int endOfProgram(int status);                     // main's end: the status to return (the web ends there)
} // namespace backend_template::program_entry

const ProgramEntryBackendOps programEntryOps = {
    .useSystemArguments = backend_template::program_entry::useSystemArguments,
    .useSystemConsole = backend_template::program_entry::useSystemConsole,
    .endOfProgram = backend_template::program_entry::endOfProgram,
};

// ---- run_end (run_end_backend.h) --------------------------------------------
namespace backend_template::run_end {
// Makes the system's requests to stop call signalQuit; once is enough.
void installQuitSignals();
} // namespace backend_template::run_end

const RunEndBackendOps runEndOps = {
    .installQuitSignals = backend_template::run_end::installQuitSignals,
};

// ---- media_files (media_files_backend.h) ------------------------------------
namespace backend_template::media_files {
// RGBA rows, top row first, into an open file; false on any error.
bool writePng(FILE* file, const uint8_t* rgba, int width, int height);
const char* pngError(); // the encoder's last message
} // namespace backend_template::media_files

const MediaFilesBackendOps mediaFilesOps = {
    .writePng = backend_template::media_files::writePng,
    .pngError = backend_template::media_files::pngError,
};

// ---- output_file (output_file_backend.h) ------------------------------------
namespace backend_template::output_file {
// The readings of a name that differ between the systems (see
// output_file.h): the resolved target, its folder, its comparison key.
OutputTarget resolveOutput(const std::string& given);
std::string folderOf(const std::string& path);
std::string outputNameKey(const std::string& path);
// The last part of a path, after its last separator; name inside folder.
std::string baseNameOf(const std::string& path);
std::string pathIn(const std::string& folder, const std::string& name);
FolderState folderState(const std::string& folder);
// Whether process pid still runs, or cannot be asked about: its partial
// files are then left alone.
bool processRuns(uint32_t pid);
// Descriptors (-1, null or false with errno set on failure): a stream (a
// device, a FIFO, standard output) opened for writing as it is; a new
// file created exclusively, never an old one.
int openStreamDescriptor(const std::string& path);
int createExclusive(const std::string& path);
// One write: the bytes taken, 0 when a signal cut it short (try again), or -1.
int64_t writeSome(int fd, const void* data, size_t bytes);
bool syncDescriptor(int fd);
bool closeDescriptor(int fd);
int copyDescriptor(int fd);
FILE* streamOn(int fd); // a stdio stream for writing that owns fd
} // namespace backend_template::output_file

const OutputFileBackendOps outputFileOps = {
    .resolveOutput = backend_template::output_file::resolveOutput,
    .folderOf = backend_template::output_file::folderOf,
    .outputNameKey = backend_template::output_file::outputNameKey,
    .baseNameOf = backend_template::output_file::baseNameOf,
    .pathIn = backend_template::output_file::pathIn,
    .folderState = backend_template::output_file::folderState,
    .processRuns = backend_template::output_file::processRuns,
    .openStreamDescriptor = backend_template::output_file::openStreamDescriptor,
    .createExclusive = backend_template::output_file::createExclusive,
    .writeSome = backend_template::output_file::writeSome,
    .syncDescriptor = backend_template::output_file::syncDescriptor,
    .closeDescriptor = backend_template::output_file::closeDescriptor,
    .copyDescriptor = backend_template::output_file::copyDescriptor,
    .streamOn = backend_template::output_file::streamOn,
};

// ---- child_process (child_process_backend.h) --------------------------------
namespace backend_template::child_process {
bool startChild(ChildProcess& child, const std::vector<std::string>& args, ChildPipe pipe, std::string& error);
bool writeToChild(ChildProcess& child, const void* data, size_t bytes);
int64_t readFromChild(ChildProcess& child, void* buffer, size_t bytes, int waitMs);
void waitForChildren(const std::vector<ChildProcess*>& children, int waitMs, std::vector<bool>& ready);
void closeChildOutput(ChildProcess& child);
void askChildToStop(const ChildProcess& child);
void stopChild(ChildProcess& child, int graceMs);
int finishChild(ChildProcess& child, int waitSeconds);
std::string childMessage(const ChildProcess& child); // its stderr's last meaningful line
void releaseChild(ChildProcess& child);
std::string ownProgramPath(std::string& error);
uint64_t availableMemoryMegabytes();
void setChildEnvironmentDefault(const char* name, const std::string& value);
} // namespace backend_template::child_process

const ChildProcessBackendOps childProcessOps = {
    .startChild = backend_template::child_process::startChild,
    .writeToChild = backend_template::child_process::writeToChild,
    .readFromChild = backend_template::child_process::readFromChild,
    .waitForChildren = backend_template::child_process::waitForChildren,
    .closeChildOutput = backend_template::child_process::closeChildOutput,
    .askChildToStop = backend_template::child_process::askChildToStop,
    .stopChild = backend_template::child_process::stopChild,
    .finishChild = backend_template::child_process::finishChild,
    .childMessage = backend_template::child_process::childMessage,
    .releaseChild = backend_template::child_process::releaseChild,
    .ownProgramPath = backend_template::child_process::ownProgramPath,
    .availableMemoryMegabytes = backend_template::child_process::availableMemoryMegabytes,
    .setChildEnvironmentDefault = backend_template::child_process::setChildEnvironmentDefault,
};

// ---- text_raster (text_raster_backend.h) ------------------------------------
namespace backend_template::text_raster {
bool start();        // finds the fonts once; later calls give the first answer
const char* error(); // why start failed, one line
// The coverage of one line of text (see rasteriseText).
bool rasterise(uint8_t* coverage, int32_t width, int32_t height, const TextRasterRequest& request);
// The font file (or face) chosen for a request, for tests and reports.
const char* fontFile(const char* face, int32_t weight, bool italic);
} // namespace backend_template::text_raster

const TextRasterBackendOps textRasterOps = {
    .start = backend_template::text_raster::start,
    .error = backend_template::text_raster::error,
    .rasterise = backend_template::text_raster::rasterise,
    .fontFile = backend_template::text_raster::fontFile,
};
