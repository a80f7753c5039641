// --export-wav: the song as heard during the show, rendered off-line.
#pragma once
#include "music/module.h"
#include "platform/audio/audio.h"

#include <cstdint>
#include <string>

// Renders frames frames at rate Hz of module (silence when null) through the
// capture device on a virtual clock, exactly as the ring plays them from the
// start of playback, into a 16-bit stereo WAV at path; the first skipFrames
// of those are played but not written. A file is written under a partial
// name beside path and renamed at the end, so path never holds half a file;
// a device or FIFO is written into directly. False with one line in message
// on failure (a signal included).
bool exportWav(const char* path, Module* module, uint32_t rate, uint32_t frames, std::string& message,
               uint32_t skipFrames = 0);

// The same frames handed to sink in order instead (16-bit stereo pairs), as
// the capture device plays them; message says why when it returns false.
bool playOffline(Module* module, uint32_t rate, uint32_t frames, AudioSink sink, void* user, std::string& message);

constexpr uint32_t exportRate = 44100;

// The show's song from startMs to its end (165.6 s at 44100 Hz from the
// show's start) to path. Returns the exit status: 0, or 1 with one line on
// stderr.
int exportSongWav(const char* path, uint32_t startMs = 0);
// The frames --export-wav writes, handed to sink. False with one line on
// stderr.
bool playShowSong(AudioSink sink, void* user);
