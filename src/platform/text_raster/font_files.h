// Private to src/platform/: where the FreeType text raster finds a face. On
// Linux fontconfig maps a family, weight and slant to an installed file
// (font_files_fontconfig.cpp); a page has no fonts to ask for, so the web
// build carries the files it needs and a family-to-file table
// (font_files_web.cpp).
#pragma once
#include <cstddef>
#include <string>

struct FontChoice {
    std::string file;                    // the file's path (fontconfig) or its name (embedded)
    const unsigned char* bytes = nullptr; // the embedded file, or null: open `file`
    size_t size = 0;
    int index = 0;         // the face in a collection
    bool embolden = false; // bold or heavy asked, the file is lighter
    bool slant = false;    // italic asked, the file is upright
};

// Once, before the first lookup. False with *error set to one line.
bool startFontFiles(const char** error);
// bold: weight 600 and above; heavy: 900 and above. The first scalable face
// that serves, so a family that is not there falls back to the nearest.
bool findFontFile(const char* family, bool bold, bool heavy, bool italic, FontChoice& choice);
