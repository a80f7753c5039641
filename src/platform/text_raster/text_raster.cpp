// The text raster front: every call goes to the build's backend, and what
// every backend shares, the show's strings as 8-bit Windows-1252 whatever
// code page the machine runs with, is here.
#include "platform/text_raster/text_raster.h"
#include "platform/text_raster/text_raster_backend.h"

namespace {
// 0x80 ... 0x9F of Windows-1252; 0 marks the five unassigned bytes.
const uint16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 98-9F
};
} // namespace

bool startTextRaster() { return textRasterOps.start(); }
const char* textRasterError() { return textRasterOps.error(); }
bool rasteriseText(uint8_t* coverage, int32_t width, int32_t height, const TextRasterRequest& request) {
    return textRasterOps.rasterise(coverage, width, height, request);
}
const char* textRasterFontFile(const char* face, int32_t weight, bool italic) {
    return textRasterOps.fontFile(face, weight, italic);
}

uint32_t unicodeOfCp1252(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return cp1252High[byte - 0x80];
    return byte; // ASCII and 0xA0 ... 0xFF are Latin-1
}
