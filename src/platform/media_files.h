// Writing what a recording makes: PNG frames, a streamed WAV file, and a child
// process (the video encoder) fed through its standard input. PNG: libpng on
// Linux (media_files_posix.cpp), stb's writer with zlib's deflate on Windows
// (media_files_win32.cpp); children: fork and exec (child_process_posix.cpp),
// or CreateProcessW with a bare name looked up on PATH, ffmpeg.exe
// (child_process_win32.cpp: no stall deadline, ended by a job object).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// RGBA rows, top row first. False on any write error; libpng's own messages
// are kept off the terminal (pngError() holds the last one).
bool writePngFile(const std::string& path, const uint8_t* rgba, int width, int height);
// The same into a file opened already (left open; the caller checks and
// closes it).
bool writePng(FILE* file, const uint8_t* rgba, int width, int height);
const char* pngError();

// A 16-bit stereo WAV written as frames arrive; the header's sizes are filled
// in by closeWav.
struct WavWriter {
    FILE* file = nullptr;
    uint32_t rate = 44100;
    uint64_t frames = 0;
    uint64_t declared = 0; // the frames the header was written for
    bool failed = false;
};
bool openWav(WavWriter& wav, const std::string& path, uint32_t rate);
// The same on a file opened already (closeWav closes it). With the length
// known in advance the header is right from the start, and a pipe or a
// device, which cannot seek back, takes the file as well.
bool startWav(WavWriter& wav, FILE* file, uint32_t rate, uint64_t knownFrames = 0);
void writeWavFrames(WavWriter& wav, const int16_t* stereo, size_t frames);
// False when any write failed (a full disk, say).
bool closeWav(WavWriter& wav);

// A child started without a shell from an argument list, in a process group
// of its own (Ctrl-C at the terminal reaches only the show, which ends its
// children in order), killed when this process dies, its stderr kept in
// memory (childMessage) rather than on the terminal.
struct ChildProcess {
    int pid = -1;
    int input = -1;  // write end of the child's stdin (ChildPipe::Input)
    int output = -1; // read end of the child's stdout (ChildPipe::Output)
    int errors = -1; // what it wrote to stderr
    bool interrupted = false; // SIGINT or SIGTERM cut a write or a wait short
    bool stalled = false;     // it took nothing for childStallSeconds
    // Windows: the process, the pipe's own end and the stderr file, as system
    // handles.
    void* process = nullptr;
    void* pipeHandle = nullptr;
    void* errorsHandle = nullptr;
};
// Input: the child reads a pipe we write, its stdout goes to /dev/null.
// Output: we read its stdout, its stdin is /dev/null.
enum class ChildPipe { Input, Output };
// False with a reason when the program cannot be started (not installed, ...).
// A bare program name is looked up on PATH.
bool startChild(ChildProcess& child, const std::vector<std::string>& args, ChildPipe pipe, std::string& error);
// Writes all bytes. False when the child has gone, has read nothing for
// childStallSeconds, or a quit signal came (child.interrupted): a write never
// blocks without a deadline.
constexpr int childStallSeconds = 20;
bool writeToChild(ChildProcess& child, const void* data, size_t bytes);
// Ends the child's whole group: SIGTERM, then SIGKILL after a grace of
// childGraceMs, and waits for it.
constexpr int childGraceMs = 500;
void stopChild(ChildProcess& child, int graceMs = childGraceMs);
// Only the first step: SIGTERM to its group, without waiting (several
// children are asked at once, then stopped within one grace).
void askChildToStop(const ChildProcess& child);
// Closes the pipes and waits up to waitSeconds for the child to end (a quit
// signal stops it at once); its exit status, or -1 when it died, was
// stopped, or did not end in time.
int finishChild(ChildProcess& child, int waitSeconds = 120);
// The last meaningful line the child wrote to stderr (no "[muxer @ 0x...]"
// prefix, no closing "Conversion failed!"), or "".
std::string childMessage(const ChildProcess& child);
// The last line of text that says something, without ffmpeg's closing summary,
// a "[component] " prefix or our own "zyn: ": what childMessage quotes.
std::string lastMeaningfulLine(const std::string& text);
// Closes what startChild keeps after the child's end (its stderr).
void releaseChild(ChildProcess& child);
// Runs a program to its end; its exit status or -1, with childMessage's line
// (or why it did not start) in error.
int runProgram(const std::vector<std::string>& args, std::string& error, bool* interrupted = nullptr);
