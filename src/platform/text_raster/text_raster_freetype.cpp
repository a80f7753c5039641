// Text raster on FreeType.
//
//  - face lookup (font_files.h: fontconfig, or the web's own files), cached
//  - cell-height sizing (win ascent + win descent, as the classic mapper)
//  - layout, alignment and the bottom-up coverage blit
//
// Supports every face fontconfig knows (on the web: the faces the page
// carries), Arial and Courier New through their
// metric-compatible stand-ins. Lacks: GDI's own pixels; the stand-ins place
// the text where GDI would, in glyphs of their own shape.
#include "platform/text_raster/text_raster_backend.h"

#include "platform/text_raster/font_files.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace {
namespace freetype {

namespace {

// One resolved face: the file chosen for it and what must be synthesised.
struct ResolvedFace {
    std::string family;
    bool bold;  // weight class asked for (below 600 regular)
    bool heavy; // 900 and above
    bool italic;
    std::string file;
    const unsigned char* bytes = nullptr; // an embedded file, else open `file`
    size_t size = 0;
    int index = 0;
    bool embolden = false;
    bool slant = false;
    FT_Face face = nullptr;
};

struct TextRaster {
    bool started = false;
    bool ready = false;
    std::string error;
    FT_Library library = nullptr;
    // Owned here and kept for the run; the FreeType faces inside them live as
    // long as the library, which is never closed.
    std::vector<std::unique_ptr<ResolvedFace>> faces;
};
// Never destroyed: the faces stay reachable at exit, when the leak check of
// the sanitizer build looks, instead of being dropped with the vector.
TextRaster& raster = *new TextRaster;

// The file for the face, and what must be synthesised (font_files.h).
bool lookUp(ResolvedFace& resolved) {
    FontChoice choice;
    if (!findFontFile(resolved.family.c_str(), resolved.bold, resolved.heavy, resolved.italic, choice))
        return false;
    resolved.file = choice.file;
    resolved.bytes = choice.bytes;
    resolved.size = choice.size;
    resolved.index = choice.index;
    resolved.embolden = choice.embolden;
    resolved.slant = choice.slant;
    return true;
}

ResolvedFace* resolve(const char* family, int32_t weight, bool italic) {
    bool bold = weight >= 600, heavy = weight >= 900;
    for (const std::unique_ptr<ResolvedFace>& f : raster.faces)
        if (f->family == family && f->bold == bold && f->heavy == heavy && f->italic == italic)
            return f->face ? f.get() : nullptr;
    raster.faces.push_back(
        std::make_unique<ResolvedFace>(ResolvedFace{family, bold, heavy, italic, {}, nullptr, 0, 0, false, false, nullptr}));
    ResolvedFace* resolved = raster.faces.back().get();
    if (!lookUp(*resolved))
        return nullptr;
    FT_Error failed = resolved->bytes ? FT_New_Memory_Face(raster.library, resolved->bytes,
                                                           static_cast<FT_Long>(resolved->size), resolved->index,
                                                           &resolved->face)
                                      : FT_New_Face(raster.library, resolved->file.c_str(), resolved->index,
                                                    &resolved->face);
    if (failed != 0) {
        resolved->face = nullptr;
        return nullptr;
    }
    return resolved;
}

// Cell metrics in font units: the win ascent and descent of the OS/2 table
// where the face has one (what the classic mapper sizes by), else the
// horizontal header's.
void cellUnits(FT_Face face, int32_t& ascent, int32_t& descent) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else {
        ascent = face->ascender;
        descent = -face->descender;
    }
    if (ascent + descent <= 0) {
        ascent = face->units_per_EM;
        descent = 0;
    }
}

bool loadGlyph(const ResolvedFace& f, uint32_t code) {
    FT_UInt index = FT_Get_Char_Index(f.face, code);
    if (FT_Load_Glyph(f.face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    if (f.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    if (f.embolden)
        FT_GlyphSlot_Embolden(f.face->glyph);
    if (f.slant)
        FT_GlyphSlot_Oblique(f.face->glyph);
    return true;
}

// Advances round to whole pixels, as the classic text output places glyphs.
FT_Pos roundedAdvance(const FT_GlyphSlot slot) { return (slot->advance.x + 32) & ~FT_Pos{63}; }

} // namespace

bool startTextRaster() {
    if (raster.started)
        return raster.ready;
    raster.started = true;
    const char* error = "";
    if (!startFontFiles(&error)) {
        raster.error = error;
        return false;
    }
    if (FT_Init_FreeType(&raster.library) != 0) {
        raster.error = "FreeType could not be initialised";
        return false;
    }
    if (!resolve("Arial", 400, false)) {
        raster.error = "no scalable (TrueType or OpenType) font found; install one, e.g. fonts-liberation2";
        return false;
    }
    raster.ready = true;
    return true;
}

const char* textRasterError() { return raster.error.c_str(); }

const char* textRasterFontFile(const char* face, int32_t weight, bool italic) {
    if (!startTextRaster())
        return "";
    ResolvedFace* f = resolve(face, weight, italic);
    return f ? f->file.c_str() : "";
}

bool rasteriseText(uint8_t* coverage, int32_t width, int32_t height, const TextRasterRequest& request) {
    if (width <= 0 || height <= 0)
        return false;
    std::memset(coverage, 0, static_cast<size_t>(width) * height);
    if (!startTextRaster())
        return false;
    ResolvedFace* f = resolve(request.face ? request.face : "", request.weight, request.italic);
    if (!f)
        return false;
    if (request.height <= 0 || !request.text || !request.text[0])
        return true;

    int32_t ascentUnits = 0, descentUnits = 0;
    cellUnits(f->face, ascentUnits, descentUnits);
    const int32_t cell = ascentUnits + descentUnits;
    // Pixels per em in 26.6 so that ascent + descent fill the cell height.
    FT_F26Dot6 ppem = static_cast<FT_F26Dot6>(static_cast<int64_t>(request.height) * f->face->units_per_EM * 64 / cell);
    if (FT_Set_Char_Size(f->face, 0, ppem, 72, 72) != 0)
        return false;
    const int32_t ascent = static_cast<int32_t>((static_cast<int64_t>(request.height) * ascentUnits + cell / 2) / cell);
    const int32_t descent = request.height - ascent;

    // Total advance for the horizontal alignment.
    const size_t length = std::strlen(request.text);
    FT_Pos total = 0;
    for (size_t i = 0; i < length; ++i) {
        uint32_t code = unicodeOfCp1252(static_cast<uint8_t>(request.text[i]));
        if (code && loadGlyph(*f, code))
            total += roundedAdvance(f->face->glyph);
    }
    FT_Pos pen = static_cast<FT_Pos>(request.x) * 64;
    switch (request.align & 6) {
    case textAlignCenter: pen -= total / 2; break;
    case textAlignRight: pen -= total; break;
    default: break;
    }
    int32_t baseline = request.y; // rows from the top
    switch (request.align & 24) {
    case textAlignBaseline: break;
    case textAlignBottom: baseline -= descent; break;
    default: baseline += ascent; break;
    }

    for (size_t i = 0; i < length; ++i) {
        uint32_t code = unicodeOfCp1252(static_cast<uint8_t>(request.text[i]));
        if (!code || !loadGlyph(*f, code))
            continue;
        FT_GlyphSlot slot = f->face->glyph;
        FT_Outline_Translate(&slot->outline, pen & 63, 0);
        FT_Pos advance = roundedAdvance(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = slot->bitmap;
            const int32_t left = static_cast<int32_t>(pen >> 6) + slot->bitmap_left;
            const int32_t top = baseline - slot->bitmap_top;
            for (int32_t r = 0; r < static_cast<int32_t>(bitmap.rows); ++r) {
                int32_t row = top + r;
                if (row < 0 || row >= height)
                    continue;
                // Bottom-up: scan line `row` from the top is memory row
                // height - 1 - row.
                uint8_t* out = coverage + static_cast<size_t>(height - 1 - row) * width;
                const uint8_t* in = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
                for (int32_t c = 0; c < static_cast<int32_t>(bitmap.width); ++c) {
                    int32_t column = left + c;
                    if (column < 0 || column >= width)
                        continue;
                    if (in[c] > out[column])
                        out[column] = in[c];
                }
            }
        }
        pen += advance;
    }
    return true;
}

} // namespace freetype
} // namespace

const TextRasterBackendOps textRasterOps = {
    .start = freetype::startTextRaster,
    .error = freetype::textRasterError,
    .rasterise = freetype::rasteriseText,
    .fontFile = freetype::textRasterFontFile,
};
