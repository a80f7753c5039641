// Writing what a recording makes: PNG frames and a streamed WAV file. PNG:
// libpng on Linux (media_files_libpng.cpp), stb's writer with zlib's deflate on
// Windows and its own deflate in the browser (media_files_stb.cpp). The video encoder, a child process, is in
// child_process.h.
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
    int error = 0; // errno of the first write that failed (the cause to name)
};
bool openWav(WavWriter& wav, const std::string& path, uint32_t rate);
// The same on a file opened already (closeWav closes it). With the length
// known in advance the header is right from the start, and a pipe or a
// device, which cannot seek back, takes the file as well.
bool startWav(WavWriter& wav, FILE* file, uint32_t rate, uint64_t knownFrames = 0);
void writeWavFrames(WavWriter& wav, const int16_t* stereo, size_t frames);
// False when any write failed (a full disk, say).
bool closeWav(WavWriter& wav);
