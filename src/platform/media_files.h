// Writing what a recording makes: PNG frames, a streamed WAV file, and a child
// process (the video encoder) fed through its standard input. PNG: libpng on
// Linux, stb's writer with zlib's deflate on Windows; children: posix_spawn,
// or CreateProcess with a bare name looked up on PATH (ffmpeg.exe). Windows
// starts only writing children (startChildReading fails there).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// RGBA rows, top row first. False on any write error.
bool writePngFile(const std::string& path, const uint8_t* rgba, int width, int height);

// A 16-bit stereo WAV written as frames arrive; the header's sizes are filled
// in by closeWav.
struct WavWriter {
    FILE* file = nullptr;
    uint32_t rate = 44100;
    uint64_t frames = 0;
    bool failed = false;
};
bool openWav(WavWriter& wav, const std::string& path, uint32_t rate);
// The same on a file opened already (closeWav closes it).
bool startWav(WavWriter& wav, FILE* file, uint32_t rate);
void writeWavFrames(WavWriter& wav, const int16_t* stereo, size_t frames);
// False when any write failed (a full disk, say).
bool closeWav(WavWriter& wav);

// A child started without a shell from an argument list, its stdin a pipe.
struct ChildProcess {
    int pid = -1;
    int input = -1;  // write end of the child's stdin
    int output = -1; // read end of the child's stdout (startChildReading)
    // Windows: the process and the pipe's write end, as system handles.
    void* process = nullptr;
    void* inputHandle = nullptr;
};
// False with a reason when the program cannot be started (not installed, ...).
bool startChild(ChildProcess& child, const std::vector<std::string>& args, bool quiet, std::string& error);
// Writes all bytes; false when the child has gone (broken pipe).
bool writeToChild(ChildProcess& child, const void* data, size_t bytes);
// The same with stdin from /dev/null and stdout a pipe the caller reads from
// child.output; stderr is shared.
bool startChildReading(ChildProcess& child, const std::vector<std::string>& args, std::string& error);
// Asks the child to stop (SIGTERM), then waits as finishChild does.
int stopChild(ChildProcess& child);
// Closes the pipes and waits; the child's exit status, or -1 when it died.
int finishChild(ChildProcess& child);
// Runs a program to its end; its exit status or -1.
int runProgram(const std::vector<std::string>& args, bool quiet, std::string& error);
