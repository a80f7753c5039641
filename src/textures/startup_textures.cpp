// The start-up texture set.
//
//  - the implementer's texts: greetings, quotation, web address
//  - the recipes, one function each
//  - the table of the 32 entries in their order
//  - the set and the result texture
//
// Image 1 and image 2 are pool images 1 and 2; "reset n" clears images 1 ... n.
// The order is content: it fixes the store positions ("plasma" is entry 0,
// which the mesh displacement reads by position), the random draws (625 for
// the plasma lattice, 40 for the cell points, 200 for the envmap2 points, in
// that order) and the 107 progress steps.
#include "textures/startup_textures.h"

#include "platform/text_raster/text_raster.h"
#include "textures/filters.h"
#include "textures/generators.h"
#include "textures/text_texture.h"
#include "textures/texture_store.h"

namespace {

// ---- Texts --------------------------------------------------------------------

const char* const groupName = "amber!quiltwerk";
const char* const webAddress = "www.amberquiltwerk.example";

// A first line and 28 groups, one line every 16 pixels (0xFC is u-umlaut).
const char* const greetings[] = {
    "amber!quiltwerk sends greetings to", // heading
    "Velvet Lathe",
    "Quartz Pelican",
    "Nine Ladders",
    "Dustmoth Collective",
    "Paperkite",
    "Orbital Teaspoon",
    "Glasshound",
    "Tin Heron",
    "Marrowfield",
    "Cobalt Stitch",
    "Lumen Pasture",
    "Kr\xFCmelfabrik",
    "Sodium Choir",
    "Owlgrid",
    "Fernwave Ensemble",
    "Static Walrus",
    "Brassmoss",
    "Quillfire",
    "Pocket Tundra",
    "Ninefold Lantern",
    "Driftwire",
    "Hollow Kettle",
    "Mossbyte",
    "Arcwhistle",
    "Velcro Monks",
    "Sundial Assembly",
    "Pixelpond",
    "Lattice Otter",
};
static_assert(sizeof greetings / sizeof greetings[0] == 29, "a first line and 28 groups");

// Seven sentences, one thought; each under 50 characters and within the
// 512 texels at 29-pixel italic.
const char* const quotation[] = {
    "Every image began as a list of numbers.",
    "Nothing was painted, nothing was loaded.",
    "A seed and a few rules were all we packed.",
    "The machine unfolds them while you wait.",
    "It does not know it is making pictures.",
    "It only follows the steps we wrote down.",
    "The wonder is ours, and now it is yours.",
};
static_assert(sizeof quotation / sizeof quotation[0] == 7, "seven lines");

// ---- Recipes --------------------------------------------------------------------

constexpr ChannelMask allChannels = 15;
constexpr ChannelMask colourOnly = 7;
constexpr ChannelMask alphaOnly = 8;
constexpr int32_t red = 0;
constexpr int32_t alpha = 3;
constexpr PackedColour white = 0xFFFFFFFF;

WorkImage& image1 = textureState().workImages[1];
WorkImage& image2 = textureState().workImages[2];

struct Recipe;
using RecipeBody = void (*)(const Recipe&);
struct Recipe {
    const char* key;
    RecipeBody make;
    const char* text; // credits and quotation lines; nullptr elsewhere
};

// Text centred on the middle of the image in white.
void centredText(WorkImage& image, const char* face, int32_t height, int32_t weight, bool italic, const char* text) {
    renderText(image, allChannels, face, height, weight, italic, 256, 256, textAlignCentreBaseline, text, white);
}

void makePlasma(const Recipe& r) {
    valueNoise(image1, allChannels, 25);
    blurRows(image1, allChannels, image1, 20.0f);
    emboss(image1, allChannels, image1, alpha);
    colourise(image1, allChannels, image1, red, 0x00FB2000, 0xFFFFD9AE);
    normalise(image1, allChannels, image1, 0, 255);
    // Into the reset image 2: 127 minus the blurred plasma, alpha stays 0.
    highPass(image2, colourOnly, image1, 13.0f);
    normalise(image2, colourOnly, image2, 0, 255);
    registerTexture(r.key, image2);
}

void makeCell(const Recipe& r) {
    resetWorkImages(1);
    cellsScreen(image1, allChannels, 20, 256.0f);
    normalise(image1, colourOnly, image1, 0, 255); // alpha keeps the raw cells
    registerTexture(r.key, image1);
}

void makeRay2(const Recipe& r) {
    resetWorkImages(1);
    rays(image1, allChannels, 2, 0.0f, 256.0f, 0.0f);
    registerTexture(r.key, image1);
}

void makeAmber02(const Recipe& r) {
    resetWorkImages(1);
    centredText(image1, "Arial", 54, 800, true, groupName);
    blur(image1, colourOnly, image1, 0.7f);
    normalise(image1, colourOnly, image1, 0, 255);
    highPass(image1, colourOnly, image1, 3.0f);
    blur(image1, alphaOnly, image1, 10.0f);
    normalise(image1, alphaOnly, image1, 0, 255);
    registerTexture(r.key, image1);
}

void makeFill(const Recipe& r, PackedColour colour) {
    resetWorkImages(1);
    fill(image1, allChannels, colour);
    registerTexture(r.key, image1);
}
void makeBlack(const Recipe& r) { makeFill(r, 0xFF000000); }
void makeWhite(const Recipe& r) { makeFill(r, 0xFFFFFFFF); }

void makeAndroid(const Recipe& r) {
    resetWorkImages(2);
    centredText(image1, "Courier New", 110, 400, false, "android");
    centredText(image2, "Courier New", 110, 400, false, "android");
    blur(image1, colourOnly, image1, 3.0f);
    normalise(image1, colourOnly, image1, 0, 255);
    blurRows(image2, colourOnly, image2, 10.0f); // a horizontal smear
    normalise(image2, colourOnly, image2, 0, 255);
    blendImages(BlendMode::Add, image1, allChannels, image2, image1, 127);
    normalise(image1, colourOnly, image1, 0, 255);
    highPass(image1, colourOnly, image1, 3.0f);
    blur(image1, alphaOnly, image1, 5.0f);
    normalise(image1, alphaOnly, image1, 0, 255);
    registerTexture(r.key, image1);
}

void makeEnvmap(const Recipe& r) {
    resetWorkImages(2);
    radialFalloff(image1, allChannels, 8.0f, 127.0f, 2.0f);
    registerTexture(r.key, image1);
}

void makeEnvmap2(const Recipe& r) {
    resetWorkImages(2);
    cellsNearest(image1, allChannels, 100, 60.0f);
    radialFalloff(image2, allChannels, 8.0f, 200.0f, 2.0f);
    blendChannels(BlendMode::Add, image1, allChannels, image2, red, image1, red, 127);
    dome(image2, allChannels);
    blendChannels(BlendMode::Multiply, image1, allChannels, image1, red, image2, red, 127);
    normalise(image1, colourOnly, image1, 0, 255);
    colourise(image1, allChannels, image1, red, 0x00404040, 0xFFFFFFFF);
    registerTexture(r.key, image1);
}

// Captions and handles: heavy italic with a slight colour blur over sharp
// alpha.
void makeCredit(const Recipe& r) {
    resetWorkImages(4);
    centredText(image1, "Arial", 120, 1000, true, r.text);
    blur(image1, colourOnly, image1, 0.8f);
    registerTexture(r.key, image1);
}

void makeGreets(const Recipe& r) {
    resetWorkImages(2);
    for (int32_t i = 0; i < 29; ++i) {
        // Each line rewrites image 1 whole, so lines are added up in image 2.
        renderText(image1, allChannels, "Arial", 16, 800, false, 256, 32 + 16 * i, textAlignCentreBaseline,
                   greetings[i], white);
        blendImages(BlendMode::Add, image2, allChannels, image1, image2, 255);
    }
    blur(image2, colourOnly, image2, 0.5f);
    registerTexture(r.key, image2);
}

void makeQuotationLine(const Recipe& r) {
    resetWorkImages(1);
    centredText(image1, "Arial", 29, 400, true, r.text);
    registerTexture(r.key, image1);
}

void makeSingleText(const Recipe& r, int32_t height, int32_t weight, const char* text) {
    resetWorkImages(1);
    centredText(image1, "Arial", height, weight, true, text);
    registerTexture(r.key, image1);
}
void makeLogo(const Recipe& r) { makeSingleText(r, 70, 800, groupName); }
void makeWeb(const Recipe& r) { makeSingleText(r, 40, 400, webAddress); }
void makeYear(const Recipe& r) { makeSingleText(r, 64, 400, "2005."); }
void makeBenchmarkTitle(const Recipe& r) { makeSingleText(r, 32, 400, "Benchmarking result:"); }

// ---- The set, in store order ------------------------------------------------------

const Recipe recipes[] = {
    {"plasma", makePlasma, nullptr},           // 0, read by position by the mesh displacement
    {"cell", makeCell, nullptr},               // 1
    {"ray2", makeRay2, nullptr},               // 2
    {"amber02", makeAmber02, nullptr},         // 3
    {"black", makeBlack, nullptr},             // 4
    {"android", makeAndroid, nullptr},         // 5
    {"white", makeWhite, nullptr},             // 6
    {"envmap", makeEnvmap, nullptr},           // 7
    {"envmap2", makeEnvmap2, nullptr},         // 8
    {"code", makeCredit, "code"},              // 9, caption
    {"coder1", makeCredit, "coder1"},          // 10
    {"coder2", makeCredit, "coder2"},          // 11
    {"coder3", makeCredit, "coder3"},          // 12
    {"music", makeCredit, "music"},            // 13, caption
    {"musician1", makeCredit, "musician1"},    // 14
    {"3d", makeCredit, "3D"},                  // 15, caption drawn in capitals
    {"modeller1", makeCredit, "modeller1"},    // 16
    {"modeller2", makeCredit, "modeller2"},    // 17
    {"gfx", makeCredit, "gfx"},                // 18, caption
    {"artist1", makeCredit, "artist1"},        // 19
    {"greets", makeGreets, nullptr},           // 20
    {"szoveg01", makeQuotationLine, quotation[0]}, // 21 ... 27, one line each
    {"szoveg02", makeQuotationLine, quotation[1]},
    {"szoveg03", makeQuotationLine, quotation[2]},
    {"szoveg04", makeQuotationLine, quotation[3]},
    {"szoveg05", makeQuotationLine, quotation[4]},
    {"szoveg06", makeQuotationLine, quotation[5]},
    {"szoveg07", makeQuotationLine, quotation[6]},
    {"aqlogo", makeLogo, nullptr},             // 28
    {"aqweb", makeWeb, nullptr},               // 29
    {"2005", makeYear, nullptr},               // 30
    {"benchmark", makeBenchmarkTitle, nullptr}, // 31
};
static_assert(sizeof recipes / sizeof recipes[0] == startupTextureCount, "the set has 32 entries");

} // namespace

const char* startupTexturesError() { return textRasterError(); }

const char* startupTextureKey(int32_t index) {
    return index >= 0 && index < startupTextureCount ? recipes[index].key : "";
}

void makeStartupTexture(int32_t index) {
    if (index >= 0 && index < startupTextureCount)
        recipes[index].make(recipes[index]);
}

bool makeStartupTextures() {
    if (!startTextRaster())
        return false;
    createCaptureTexture();
    resetWorkImages(7);
    for (int32_t i = 0; i < startupTextureCount; ++i)
        makeStartupTexture(i);
    return true;
}

void makeResultTexture(const char* scoreText) {
    resetWorkImages(1);
    centredText(image1, "Arial", 64, 400, true, scoreText);
    registerTexture("result", image1);
}
