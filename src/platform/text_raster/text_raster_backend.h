// Private to src/platform/: what each system gives the text raster front
// (text_raster.cpp, which hands every call to the table and maps
// Windows-1252 to Unicode for all). One backend per build:
// text_raster_freetype.cpp (Linux and the browser; its faces from
// font_files_fontconfig.cpp or font_files_web.cpp) or text_raster_win32.cpp
// (Windows, GDI).
#pragma once
#include "platform/text_raster/text_raster.h"

struct TextRasterBackendOps {
    bool (*start)();        // finds the fonts once; later calls give the first answer
    const char* (*error)(); // why start failed, one line
    // The coverage of one line of text (see rasteriseText).
    bool (*rasterise)(uint8_t* coverage, int32_t width, int32_t height, const TextRasterRequest& request);
    // The font file (or face) chosen for a request, for tests and reports.
    const char* (*fontFile)(const char* face, int32_t weight, bool italic);
};

extern const TextRasterBackendOps textRasterOps;
