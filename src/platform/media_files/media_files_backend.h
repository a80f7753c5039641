// Private to src/platform/: the PNG encoder each build gives the media-files
// front (media_files.cpp, which also writes the WAV files and opens the PNG
// files by name). One backend per build: media_files_libpng.cpp (Linux) or
// media_files_stb.cpp (Windows and the browser).
#pragma once
#include "platform/media_files/media_files.h"

struct MediaFilesBackendOps {
    // RGBA rows, top row first, into an open file; false on any error.
    bool (*writePng)(FILE* file, const uint8_t* rgba, int width, int height);
    const char* (*pngError)(); // the encoder's last message
};

extern const MediaFilesBackendOps mediaFilesOps;
