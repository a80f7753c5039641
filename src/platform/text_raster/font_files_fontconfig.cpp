// The text raster's faces on Linux: fontconfig maps the family, weight and
// slant to an installed file ("Arial" and "Courier New" to metric-compatible
// faces).
#include "platform/text_raster/font_files.h"

#include <fontconfig/fontconfig.h>

namespace {
// A pattern that lacks the property counts as not scalable, since the lookup must also report a
// match.
bool patternScalable(FcPattern* pattern) {
    FcBool scalable = FcFalse;
    return FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}
} // namespace

bool startFontFiles(const char** error) {
    if (!FcInit()) {
        *error = "fontconfig could not be initialised";
        return false;
    }
    return true;
}

// The first scalable candidate of fontconfig's sorted list wins.
bool findFontFile(const char* family, bool bold, bool heavy, bool italic, FontChoice& choice) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        heavy  ? FC_WEIGHT_BLACK
                        : bold ? FC_WEIGHT_BOLD
                               : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules, such as family aliases, and then the defaults must fill the
    // pattern before the sort compares fonts against it.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    bool found = false;
    for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
        // Builds a new pattern for this font, destroyed at the end of each pass whether it served
        // or not.
        FcPattern* candidate = FcFontRenderPrepare(nullptr, pattern, sorted->fonts[i]);
        FcChar8* file = nullptr;
        if (candidate && patternScalable(candidate) &&
            FcPatternGetString(candidate, FC_FILE, 0, &file) == FcResultMatch) {
            // The string belongs to the candidate, so it is copied before that is destroyed.
            choice.file = reinterpret_cast<const char*>(file);
            // These values stand when the face does not state the property.
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
            FcPatternGetInteger(candidate, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(candidate, FC_SLANT, 0, &slant);
            choice.index = index;
            // With heavy asked, a bold face (200) is below black (210) and is emboldened; with
            // only bold asked, a demibold face (180) is left alone.
            choice.embolden = (heavy && weight < FC_WEIGHT_BLACK) || (bold && weight < FC_WEIGHT_DEMIBOLD);
            // An oblique face already leans, so only a roman one is slanted.
            choice.slant = italic && slant == FC_SLANT_ROMAN;
            found = true;
        }
        if (candidate)
            FcPatternDestroy(candidate);
    }
    if (sorted)
        FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    // On false the choice is untouched; bytes and size are never written here.
    return found;
}
