// Text raster on GDI: the font mapper picks the face (a TrueType one, as
// OUT_TT_ONLY_PRECIS asks), ExtTextOutW draws white anti-aliased text on
// black into a zeroed bottom-up 32-bit DIB section with the alignment flags
// as given, and the blue byte of each texel is the coverage. The text is
// 8-bit Windows-1252: it is turned into UTF-16 here, so the pixels do not
// depend on the machine's code page (the ANSI call would read it in the
// system's own, Cyrillic on a 1251 machine). Lacks: a font file to name (the
// face's name stands for it), and a way to fail: the mapper always finds one.
#include "platform/win32.h"

#include "platform/text_raster/text_raster_backend.h"

#include <cstring>
#include <string>

namespace {
namespace win32 {

namespace {
struct GdiRaster {
    std::string faceName; // textRasterFontFile's answer
};
GdiRaster gdi;

HFONT createFont(const TextRasterRequest& request) {
    return CreateFontW(request.height, 0, 0, 0, request.weight, request.italic ? 1 : 0, 0, 0, DEFAULT_CHARSET,
                       OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_ROMAN | DEFAULT_PITCH,
                       wideOf(request.face ? request.face : "").c_str());
}

// The code page's unassigned bytes become the control characters of the same
// number, as the system's own conversion of Windows-1252 gives them.
std::wstring wideOfCp1252(const char* text) {
    std::wstring wide;
    for (const char* c = text; *c; ++c) {
        const uint8_t byte = static_cast<uint8_t>(*c);
        const uint32_t code = unicodeOfCp1252(byte);
        wide.push_back(static_cast<wchar_t>(code ? code : byte));
    }
    return wide;
}
} // namespace

// GDI is always there and its mapper always finds a face.
bool startTextRaster() { return true; }
const char* textRasterError() { return ""; }

// The face the mapper chose for a request (there is no file to name).
const char* textRasterFontFile(const char* face, int32_t weight, bool italic) {
    TextRasterRequest request{face, 32, weight, italic, 0, 0, 0, ""};
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = createFont(request);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t name[LF_FACESIZE] = L"";
    GetTextFaceW(dc, LF_FACESIZE, name);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    gdi.faceName = utf8OfWide(name);
    return gdi.faceName.c_str();
}

bool rasteriseText(uint8_t* coverage, int32_t width, int32_t height, const TextRasterRequest& request) {
    if (width <= 0 || height <= 0)
        return false;
    std::memset(coverage, 0, static_cast<size_t>(width) * height);
    if (request.height <= 0 || !request.text || !request.text[0])
        return true;
    // A memory DC like the screen's: the DIB section below fixes the format,
    // so no window needs to exist yet (headless runs, tests).
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader; // 40
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        DeleteDC(dc);
        return false;
    }
    std::memset(bits, 0, static_cast<size_t>(width) * height * 4);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = createFont(request);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, request.align);
    const std::wstring text = wideOfCp1252(request.text);
    ExtTextOutW(dc, request.x, request.y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    GdiFlush();
    // Memory row r is the r-th scan line from the bottom, as the coverage's.
    const uint8_t* texels = static_cast<const uint8_t*>(bits);
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i)
        coverage[i] = texels[i * 4]; // blue
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return true;
}

} // namespace win32
} // namespace

const TextRasterBackendOps textRasterOps = {
    .start = win32::startTextRaster,
    .error = win32::textRasterError,
    .rasterise = win32::rasteriseText,
    .fontFile = win32::textRasterFontFile,
};
