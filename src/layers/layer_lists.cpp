// The layer lists as data: one table per list, one row per layer, every key
// written out as (time: at x, y; angle; width x height; red, green, blue,
// alpha). Times are layer times (1000 = one scene window), positions layout
// units (1024 x 768, origin bottom-left, the quad's centre), colours 0 ... 255
// (256 draws as 255). Every key eases linearly.
//
//   key helper and storage
//   list 1   the opening            list 8   four-fold mirror
//   list 2   feedback blur          list 9   credits
//   list 3   "android" slide        list 10  dim triple mirror
//   list 4   "android" shrink       list 11  greetings scroll
//   list 5   letterbox              list 12  quotation lines
//   list 6   dark blue band         list 13  end screen
//   list 7   window fade            result   benchmark result screen
//   building the lists
#include "layers/layer_lists.h"

namespace {

// ---- key helper and storage --------------------------------------------------------

constexpr LayerKey key(int32_t time, float x, float y, float angle, float width, float height, float red,
                       float green, float blue, float alpha) {
    return LayerKey{time, x, y, easeLinear, angle, width, height, red, green, blue, alpha};
}

// Rows whose texture is the captured frame.
constexpr const char* capture = nullptr;

// clang-format off

// ---- list 1: the opening -------------------------------------------------------------
// Three drifting "cell" layers, six "ray2" layers turning three times over the
// window, the logo picture with four larger copies, the letterbox and a fade
// in from black and out to black.
constexpr LayerRow list1[] = {
    //  texture    blend        keys  time  x      y     angle  width  height  red  green blue alpha
    { "cell",    blendAdd,    2, { key(   0, 206,   5,      0, 2048, 2048, 128, 128, 160, 255),
                                   key(1000, 230.4f, 1.6f,  0, 2048, 2048, 128, 128, 160, 255) } },    // 0
    { "cell",    blendAdd,    2, { key(   0, 155,   8,    180, 2048, 2048, 128, 128, 160, 256),
                                   key(1000,   0, 384,    180, 2048, 2048, 128, 128, 160, 256) } },    // 1
    { "cell",    blendAdd,    2, { key(   0, 512, -256,     0, 2048, 2048, 128, 128, 160, 256),
                                   key(1000, 512, 1024,     0, 2048, 2048, 128, 128, 160, 256) } },    // 2
    { "ray2",    blendAdd,    2, { key(   0, 256, 384,      0,  384,  384, 192, 192, 256, 256),
                                   key(1000, 256, 384,  -1080,  384,  384, 192, 192, 256, 256) } },    // 3 small
    { "ray2",    blendAdd,    2, { key(   0, 512, 384,      0,  384,  384, 192, 192, 256, 256),
                                   key(1000, 512, 384,   1080,  384,  384, 192, 192, 256, 256) } },    // 4 small
    { "ray2",    blendAdd,    2, { key(   0, 768, 384,      0,  384,  384, 192, 192, 256, 256),
                                   key(1000, 768, 384,  -1080,  384,  384, 192, 192, 256, 256) } },    // 5 small
    { "ray2",    blendAdd,    2, { key(   0, 256, 384,      0, 2048, 2048, 128, 128, 256, 256),
                                   key(1000, 256, 384,  -1080, 2048, 2048, 128, 128, 256, 256) } },    // 6 large
    { "ray2",    blendAdd,    2, { key(   0, 512, 384,      0, 2048, 2048, 192, 192, 256, 256),
                                   key(1000, 512, 384,   1080, 2048, 2048, 192, 192, 256, 256) } },    // 7 large
    { "ray2",    blendAdd,    2, { key(   0, 768, 384,      0, 2048, 2048, 128, 128, 256, 256),
                                   key(1000, 768, 384,  -1080, 2048, 2048, 128, 128, 256, 256) } },    // 8 large
    { "amber02", blendAlpha,  1, { key(   0, 512, 364,      0, 1024,  768, 255, 255, 255, 255) } },    // 9 logo
    { "amber02", blendAlpha,  1, { key(   0, 512, 364,      0, 1245,  934, 256, 256, 256, 256) } },    // 10 copy
    { "amber02", blendAlpha,  1, { key(   0, 512, 364,      0, 1185,  889, 256, 256, 256, 256) } },    // 11 copy
    { "amber02", blendAlpha,  1, { key(   0, 512, 364,      0, 1129,  847, 256, 256, 256, 256) } },    // 12 copy
    { "amber02", blendAlpha,  1, { key(   0, 512, 364,      0, 1075,  806, 256, 256, 256, 256) } },    // 13 copy
    { "amber02", blendOpaque, 1, { key(   0, 512,   0,      0, 1024,  128,   0,   0,   0, 256) } },    // 14 bottom bar
    { "amber02", blendOpaque, 1, { key(   0, 512, 768,      0, 1024,  128,   0,   0,   0, 256) } },    // 15 top bar
    { "black",   blendAlpha,  4, { key(   0, 512, 384,      0, 1024,  768, 255, 255, 255, 255),
                                   key( 100, 512, 384,      0, 1024,  768, 255, 255, 255,   0),
                                   key( 900, 512, 384,      0, 1024,  768, 255, 255, 255,   0),
                                   key(1000, 512, 384,      0, 1024,  768, 255, 255, 255, 255) } },    // 16 fade
};
static_assert(sizeof list1 / sizeof list1[0] == 17);

// ---- list 2: the feedback blur -------------------------------------------------------
// Eighteen full-screen copies of the captured frame at about 5.5 % each: lying
// on top of each other at 1000 (sharp), spread apart towards 0 (blurred).
// Layers 14 and 15 keep drifting right and keep their brighter colour.
constexpr float blur9 = 14.2222f; // a ninth more than 14, for the horizontal copies
constexpr LayerRow list2[] = {
    //  texture  blend      keys  time  x     y    angle width height red    green  blue   alpha
    { capture, blendAdd, 2, { key(   0, 512, 360,   0, 1024, 768,   14,    14,    14,    14),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 0
    { capture, blendAdd, 2, { key(   0, 512, 366,   0, 1024, 768,   14,    14,    14,    14),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 1
    { capture, blendAdd, 2, { key(   0, 512, 372,   0, 1024, 768,   14,    14,    14,    14),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 2
    { capture, blendAdd, 2, { key(   0, 512, 378,   0, 1024, 768,   14,    14,    14,    14),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 3
    { capture, blendAdd, 2, { key(   0, 512, 384,   0, 1024, 768,   14,    14,    14,    14),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 4 still
    { capture, blendAdd, 2, { key(   0, 512, 390,   0, 1024, 768,   14,    14,    14,    14),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 5
    { capture, blendAdd, 2, { key(   0, 512, 396,   0, 1024, 768,   14,    14,    14,    14),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 6
    { capture, blendAdd, 2, { key(   0, 512, 402,   0, 1024, 768,   14,    14,    14,    14),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 7
    { capture, blendAdd, 2, { key(   0, 512, 408,   0, 1024, 768,   14,    14,    14,    14),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 8
    { capture, blendAdd, 2, { key(   0, 480, 384,   0, 1024, 768, blur9, blur9, blur9, blur9),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 9
    { capture, blendAdd, 2, { key(   0, 488, 384,   0, 1024, 768, blur9, blur9, blur9, blur9),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 10
    { capture, blendAdd, 2, { key(   0, 496, 384,   0, 1024, 768, blur9, blur9, blur9, blur9),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 11
    { capture, blendAdd, 2, { key(   0, 504, 384,   0, 1024, 768, blur9, blur9, blur9, blur9),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 12
    { capture, blendAdd, 2, { key(   0, 512, 384,   0, 1024, 768, blur9, blur9, blur9, blur9),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 13
    { capture, blendAdd, 2, { key(   0, 520, 384,   0, 1024, 768, blur9, blur9, blur9, blur9),
                              key(1000, 560, 384,   0, 1024, 768, blur9, blur9, blur9, blur9) } },        // 14
    { capture, blendAdd, 2, { key(   0, 528, 384,   0, 1024, 768, blur9, blur9, blur9, blur9),
                              key(1000, 568, 384,   0, 1024, 768, blur9, blur9, blur9, blur9) } },        // 15
    { capture, blendAdd, 2, { key(   0, 536, 384,   0, 1024, 768, blur9, blur9, blur9, blur9),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 16
    { capture, blendAdd, 2, { key(   0, 544, 384,   0, 1024, 768, blur9, blur9, blur9, blur9),
                              key(1000, 512, 384,   0, 1024, 768,   14,    14,    14,    14) } },          // 17
};
static_assert(sizeof list2 / sizeof list2[0] == 18);

// ---- list 3: two "android" copies slide together ------------------------------------------
constexpr LayerRow list3[] = {
    //  texture    blend       keys  time  x    y    angle width height red  green blue alpha
    { "android", blendAlpha, 2, { key(   0, 580, 384, 0, 1024, 512, 255, 255, 255, 255),
                                  key(1000, 512, 384, 0, 1024, 512, 255, 255, 255, 255) } }, // 0 from the right
    { "android", blendAlpha, 2, { key(   0, 440, 384, 0, 1024, 512, 255, 255, 255, 255),
                                  key(1000, 512, 384, 0, 1024, 512, 255, 255, 255, 255) } }, // 1 from the left
};
static_assert(sizeof list3 / sizeof list3[0] == 2);

// ---- list 4: two "android" copies shrink onto it from 1.1 and 1.21 times -----------------
constexpr LayerRow list4[] = {
    //  texture    blend       keys  time  x    y    angle width height red  green blue alpha
    { "android", blendAlpha, 2, { key(   0, 512, 384, 0, 1126, 563, 256, 256, 256, 256),
                                  key(1000, 512, 384, 0, 1024, 512, 256, 256, 256, 256) } }, // 0
    { "android", blendAlpha, 2, { key(   0, 512, 384, 0, 1239, 620, 256, 256, 256, 256),
                                  key(1000, 512, 384, 0, 1024, 512, 256, 256, 256, 256) } }, // 1
};
static_assert(sizeof list4 / sizeof list4[0] == 2);

// ---- list 5: the letterbox ------------------------------------------------------------------
// Black, so the texture does not show; 64 units (50 pixels) of each bar are on screen.
constexpr LayerRow list5[] = {
    //  texture    blend        keys  time x    y    angle width height red green blue alpha
    { "amber02", blendOpaque, 1, { key(0, 512,   0, 0, 1024, 128, 0, 0, 0, 256) } }, // 0 bottom bar
    { "amber02", blendOpaque, 1, { key(0, 512, 768, 0, 1024, 128, 0, 0, 0, 256) } }, // 1 top bar
};
static_assert(sizeof list5 / sizeof list5[0] == 2);

// ---- list 6: a translucent dark blue band ----------------------------------------------------
constexpr LayerRow list6[] = {
    //  texture  blend       keys  time x    y    angle width height red green blue alpha
    { "white", blendAlpha, 1, { key(0, 512, 384, 0, 1024, 640, 32, 32, 64, 128) } }, // 0
};
static_assert(sizeof list6 / sizeof list6[0] == 1);

// ---- list 7: the fade of a window -------------------------------------------------------------
// Black, opaque at 0, clear from 100 to 900, opaque again at 1000.
constexpr LayerRow list7[] = {
    //  texture  blend       keys  time  x    y    angle width height red green blue alpha
    { "white", blendAlpha, 4, { key(   0, 512, 384, 0, 1024, 768, 0, 0, 0, 255),
                                key( 100, 512, 384, 0, 1024, 768, 0, 0, 0,   0),
                                key( 900, 512, 384, 0, 1024, 768, 0, 0, 0,   0),
                                key(1000, 512, 384, 0, 1024, 768, 0, 0, 0, 255) } }, // 0
};
static_assert(sizeof list7 / sizeof list7[0] == 1);

// ---- list 8: four-fold mirror of the captured frame, at half brightness ------------------------
constexpr LayerRow list8[] = {
    //  texture  blend     keys  time x    y    angle width  height red  green blue alpha
    { capture, blendAdd, 1, { key(0, 512, 384,  90, 2048, 2048, 128, 128, 128, 255) } }, // 0
    { capture, blendAdd, 1, { key(0, 512, 384, 180, 2048, 2048, 128, 128, 128, 255) } }, // 1
    { capture, blendAdd, 1, { key(0, 512, 384, 270, 2048, 2048, 128, 128, 128, 255) } }, // 2
    { capture, blendAdd, 1, { key(0, 512, 384,   0, 2048, 2048, 128, 128, 128, 255) } }, // 3
};
static_assert(sizeof list8 / sizeof list8[0] == 4);

// ---- list 9: the credits -------------------------------------------------------------------------
// A caption lights up at the bottom centre; the handles under it slide in
// from the right one after another, 200 units each.
constexpr LayerRow list9[] = {
    //  texture      blend        keys  time  x    y   angle width height red  green blue alpha
    { "code",      blendColour, 4, { key( 100, 512, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 200, 512, 85, 0, 256, 200, 255, 255, 255, 255),
                                     key( 400, 512, 85, 0, 256, 200, 255, 255, 255, 255),
                                     key( 500, 512, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 0 caption
    { "coder1",    blendAdd,    3, { key( 100, 800, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 200, 720, 85, 0, 256, 200, 128, 128, 128, 255),
                                     key( 300, 720, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 1
    { "coder2",    blendAdd,    3, { key( 200, 800, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 300, 720, 85, 0, 256, 200, 128, 128, 128, 255),
                                     key( 400, 720, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 2
    { "coder3",    blendAdd,    3, { key( 300, 800, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 400, 720, 85, 0, 256, 200, 128, 128, 128, 255),
                                     key( 500, 720, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 3
    { "music",     blendColour, 3, { key( 400, 512, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 500, 512, 85, 0, 256, 200, 255, 255, 255, 255),
                                     key( 600, 512, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 4 caption
    { "musician1", blendAdd,    3, { key( 400, 800, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 500, 720, 85, 0, 256, 200, 128, 128, 128, 255),
                                     key( 600, 720, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 5
    { "3d",        blendColour, 4, { key( 500, 512, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 600, 512, 85, 0, 256, 200, 255, 255, 255, 255),
                                     key( 700, 512, 85, 0, 256, 200, 255, 255, 255, 255),
                                     key( 800, 512, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 6 caption
    { "modeller1", blendAdd,    3, { key( 500, 800, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 600, 720, 85, 0, 256, 200, 128, 128, 128, 255),
                                     key( 700, 720, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 7
    { "modeller2", blendAdd,    3, { key( 600, 800, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 700, 720, 85, 0, 256, 200, 128, 128, 128, 255),
                                     key( 800, 720, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 8
    { "gfx",       blendColour, 4, { key( 700, 512, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 800, 512, 85, 0, 256, 200, 255, 255, 255, 255),
                                     key( 900, 512, 85, 0, 256, 200, 255, 255, 255, 255),
                                     key(1000, 512, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 9 caption
    { "artist1",   blendAdd,    3, { key( 700, 800, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 800, 720, 85, 0, 256, 200, 128, 128, 128, 255),
                                     key( 900, 720, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 10
    { "coder1",    blendAdd,    3, { key( 800, 800, 85, 0, 256, 200,   0,   0,   0,   0),
                                     key( 900, 720, 85, 0, 256, 200, 128, 128, 128, 255),
                                     key(1000, 720, 85, 0, 256, 200,   0,   0,   0,   0) } }, // 11
};
static_assert(sizeof list9 / sizeof list9[0] == 12);

// ---- list 10: three dim turned copies of the captured frame at twice the screen size ----------------
constexpr LayerRow list10[] = {
    //  texture  blend     keys  time x    y    angle width  height red green blue alpha
    { capture, blendAdd, 1, { key(0, 512, 384,  90, 2048, 1536, 32, 32, 32, 255) } }, // 0
    { capture, blendAdd, 1, { key(0, 512, 384, 180, 2048, 1536, 32, 32, 32, 255) } }, // 1
    { capture, blendAdd, 1, { key(0, 512, 384, 270, 2048, 1536, 32, 32, 32, 255) } }, // 2
};
static_assert(sizeof list10 / sizeof list10[0] == 3);

// ---- list 11: the greetings scroll up the right half, with two larger, dimmer copies as a glow -------
constexpr LayerRow list11[] = {
    //  texture   blend     keys  time  x    y     angle width height red  green blue alpha
    { "greets", blendAdd, 2, { key(   0, 768, -512, 0, 1024, 1024, 255, 255, 255, 255),
                               key(1000, 768, 1220, 0, 1024, 1024, 255, 255, 255, 255) } }, // 0
    { "greets", blendAdd, 2, { key(   0, 768, -512, 0, 1280, 1280,  64,  64,  64,  64),
                               key(1000, 768, 1220, 0, 1280, 1280,  64,  64,  64,  64) } }, // 1 glow
    { "greets", blendAdd, 2, { key(   0, 768, -512, 0, 1600, 1600,  32,  32,  32,  32),
                               key(1000, 768, 1220, 0, 1600, 1600,  32,  32,  32,  32) } }, // 2 glow
};
static_assert(sizeof list11 / sizeof list11[0] == 3);

// ---- list 12: the quotation lines ------------------------------------------------------------------
// Line k (0 ... 6) passes from right to left between 100 (k + 1) and
// 100 (k + 3), lit at its middle key; layer 7 + k is its huge faint echo,
// eight times larger, sweeping across the whole screen meanwhile.
constexpr LayerRow list12[] = {
    //  texture     blend     keys  time  x     y    angle width height red green blue alpha
    { "szoveg01", blendAdd, 3, { key( 100,  640, 384, 0,  512,  512,   0,   0,   0,   0),
                                 key( 200,  512, 384, 0,  512,  512, 255, 255, 255, 255),
                                 key( 300,  384, 384, 0,  512,  512,   0,   0,   0,   0) } }, // 0 line 1
    { "szoveg02", blendAdd, 3, { key( 200,  640, 384, 0,  512,  512,   0,   0,   0,   0),
                                 key( 300,  512, 384, 0,  512,  512, 255, 255, 255, 255),
                                 key( 400,  384, 384, 0,  512,  512,   0,   0,   0,   0) } }, // 1 line 2
    { "szoveg03", blendAdd, 3, { key( 300,  640, 384, 0,  512,  512,   0,   0,   0,   0),
                                 key( 400,  512, 384, 0,  512,  512, 255, 255, 255, 255),
                                 key( 500,  384, 384, 0,  512,  512,   0,   0,   0,   0) } }, // 2 line 3
    { "szoveg04", blendAdd, 3, { key( 400,  640, 384, 0,  512,  512,   0,   0,   0,   0),
                                 key( 500,  512, 384, 0,  512,  512, 255, 255, 255, 255),
                                 key( 600,  384, 384, 0,  512,  512,   0,   0,   0,   0) } }, // 3 line 4
    { "szoveg05", blendAdd, 3, { key( 500,  640, 384, 0,  512,  512,   0,   0,   0,   0),
                                 key( 600,  512, 384, 0,  512,  512, 255, 255, 255, 255),
                                 key( 700,  384, 384, 0,  512,  512,   0,   0,   0,   0) } }, // 4 line 5
    { "szoveg06", blendAdd, 3, { key( 600,  640, 384, 0,  512,  512,   0,   0,   0,   0),
                                 key( 700,  512, 384, 0,  512,  512, 255, 255, 255, 255),
                                 key( 800,  384, 384, 0,  512,  512,   0,   0,   0,   0) } }, // 5 line 6
    { "szoveg07", blendAdd, 3, { key( 700,  640, 384, 0,  512,  512,   0,   0,   0,   0),
                                 key( 800,  512, 384, 0,  512,  512, 255, 255, 255, 255),
                                 key( 900,  384, 384, 0,  512,  512,   0,   0,   0,   0) } }, // 6 line 7
    { "szoveg01", blendAdd, 3, { key( 100, 2560, 384, 0, 4096, 4096,   0,   0,   0,   0),
                                 key( 200,  512, 384, 0, 4096, 4096,  64,  64,  64,  64),
                                 key( 300, -1536, 384, 0, 4096, 4096,  0,   0,   0,   0) } }, // 7 echo of line 1
    { "szoveg02", blendAdd, 3, { key( 200, 2560, 384, 0, 4096, 4096,   0,   0,   0,   0),
                                 key( 300,  512, 384, 0, 4096, 4096,  64,  64,  64,  64),
                                 key( 400, -1536, 384, 0, 4096, 4096,  0,   0,   0,   0) } }, // 8 echo of line 2
    { "szoveg03", blendAdd, 3, { key( 300, 2560, 384, 0, 4096, 4096,   0,   0,   0,   0),
                                 key( 400,  512, 384, 0, 4096, 4096,  64,  64,  64,  64),
                                 key( 500, -1536, 384, 0, 4096, 4096,  0,   0,   0,   0) } }, // 9 echo of line 3
    { "szoveg04", blendAdd, 3, { key( 400, 2560, 384, 0, 4096, 4096,   0,   0,   0,   0),
                                 key( 500,  512, 384, 0, 4096, 4096,  64,  64,  64,  64),
                                 key( 600, -1536, 384, 0, 4096, 4096,  0,   0,   0,   0) } }, // 10 echo of line 4
    { "szoveg05", blendAdd, 3, { key( 500, 2560, 384, 0, 4096, 4096,   0,   0,   0,   0),
                                 key( 600,  512, 384, 0, 4096, 4096,  64,  64,  64,  64),
                                 key( 700, -1536, 384, 0, 4096, 4096,  0,   0,   0,   0) } }, // 11 echo of line 5
    { "szoveg06", blendAdd, 3, { key( 600, 2560, 384, 0, 4096, 4096,   0,   0,   0,   0),
                                 key( 700,  512, 384, 0, 4096, 4096,  64,  64,  64,  64),
                                 key( 800, -1536, 384, 0, 4096, 4096,  0,   0,   0,   0) } }, // 12 echo of line 6
    { "szoveg07", blendAdd, 3, { key( 700, 2560, 384, 0, 4096, 4096,   0,   0,   0,   0),
                                 key( 800,  512, 384, 0, 4096, 4096,  64,  64,  64,  64),
                                 key( 900, -1536, 384, 0, 4096, 4096,  0,   0,   0,   0) } }, // 13 echo of line 7
};
static_assert(sizeof list12 / sizeof list12[0] == 14);

// ---- list 13: the end screen: logo, year and web address fade in and out ------------------------------
constexpr LayerRow list13[] = {
    //  texture   blend     keys  time  x    y    angle width height red  green blue alpha
    { "aqlogo", blendAdd, 3, { key(   0, 512, 500, 0, 768, 512,   0,   0,   0, 255),
                               key( 500, 512, 480, 0, 768, 512, 255, 255, 255, 255),
                               key(1000, 512, 480, 0, 768, 512,   0,   0,   0, 255) } }, // 0 logo
    { "2005",   blendAdd, 3, { key(   0, 512, 400, 0, 512, 512,   0,   0,   0, 255),
                               key( 600, 512, 420, 0, 512, 512, 255, 255, 255, 255),
                               key(1000, 512, 420, 0, 512, 512,   0,   0,   0, 255) } }, // 1 year
    { "aqweb",  blendAdd, 3, { key(   0, 512, 120, 0, 512, 512,   0,   0,   0, 255),
                               key( 700, 512, 120, 0, 512, 512, 128, 128, 128, 255),
                               key(1000, 512, 120, 0, 512, 512,   0,   0,   0, 255) } }, // 2 web address
};
static_assert(sizeof list13 / sizeof list13[0] == 3);

// ---- result: the benchmark result screen --------------------------------------------------------------
// Two faint "ray2" layers turn once; three pictures slide in over the first
// 100 units; the caption; the score with five dim copies, each 1.1 times the
// one before, as a glow.
constexpr float glow = 31.875f; // an eighth of 255
constexpr LayerRow resultRows[] = {
    //  texture      blend       keys  time  x       y       angle width     height    red   green blue  alpha
    { "ray2",      blendAlpha, 2, { key(   0, 512,    384,     0,   512,      512,     255,  255,  255,   64),
                                    key(1000, 512,    384,   360,   512,      512,     255,  255,  255,   64) } }, // 0
    { "ray2",      blendAlpha, 2, { key(   0, 512,    384,    45,   512,      512,     255,  255,  255,   64),
                                    key(1000, 512,    384,   405,   512,      512,     255,  255,  255,   64) } }, // 1
    { "android",   blendAlpha, 2, { key(   0, 1024,   611,     0,   512,      512,     255,  255,  255,    0),
                                    key( 100, 768,    611,     0,   512,      512,     255,  255,  255,  255) } }, // 2 from the right
    { "amber02",   blendAlpha, 2, { key(   0,   0,    616,     0,   512,      512,     255,  255,  255,    0),
                                    key( 100, 256,    616,     0,   512,      512,     255,  255,  255,  255) } }, // 3 from the left
    { "aqweb",     blendAlpha, 2, { key(   0, 512,     64,     0,   512,      512,     255,  255,  255,    0),
                                    key( 100, 512,    128,     0,   512,      512,     255,  255,  255,  255) } }, // 4 from below
    { "benchmark", blendAlpha, 1, { key(   0, 502.4f, 452.8f,  0,   512,      512,     255,  255,  255,  255) } }, // 5 caption
    { "result",    blendAdd,   1, { key(   0, 499.2f, 374.4f,  0,   512,      512,     255,  255,  255,  255) } }, // 6 score
    { "result",    blendAdd,   1, { key(   0, 499.2f, 374.4f,  0,   563.2f,   563.2f,  glow, glow, glow, glow) } }, // 7 glow
    { "result",    blendAdd,   1, { key(   0, 499.2f, 374.4f,  0,   619.52f,  619.52f, glow, glow, glow, glow) } }, // 8 glow
    { "result",    blendAdd,   1, { key(   0, 499.2f, 374.4f,  0,   681.472f, 681.472f, glow, glow, glow, glow) } }, // 9 glow
    { "result",    blendAdd,   1, { key(   0, 499.2f, 374.4f,  0,   749.6193f, 749.6193f, glow, glow, glow, glow) } }, // 10 glow
    { "result",    blendAdd,   1, { key(   0, 499.2f, 374.4f,  0,   824.5812f, 824.5812f, glow, glow, glow, glow) } }, // 11 glow
};
static_assert(sizeof resultRows / sizeof resultRows[0] == 12);

// clang-format on

template <int32_t N>
constexpr LayerTable tableOf(const LayerRow (&rows)[N]) {
    return LayerTable{rows, N};
}

constexpr LayerTable tables[layerListCount + 1] = {
    tableOf(resultRows), tableOf(list1), tableOf(list2),  tableOf(list3),  tableOf(list4),
    tableOf(list5),      tableOf(list6), tableOf(list7),  tableOf(list8),  tableOf(list9),
    tableOf(list10),     tableOf(list11), tableOf(list12), tableOf(list13),
};

// ---- building the lists ----------------------------------------------------------------------------

// Static storage for all fourteen lists: every layer of every table once,
// with room for its longest key run. Nothing is freed; a rebuild reuses it.
constexpr int32_t totalRows() {
    int32_t n = 0;
    for (const LayerTable& t : tables)
        n += t.count;
    return n;
}
constexpr int32_t rowCapacity = 17 + 18 + 2 + 2 + 2 + 1 + 1 + 4 + 12 + 3 + 3 + 14 + 3 + 12;

struct LayerStorage {
    Layer layers[rowCapacity];
    LayerKey keys[rowCapacity][maxLayerKeys];
};
LayerStorage storage;

// The first row of table `number` in the storage.
int32_t firstRowOf(int number) {
    int32_t first = 0;
    for (int n = 0; n < number; ++n)
        first += tables[n].count;
    return first;
}

void build(int number, TextureLookup lookup, uint32_t captureName, LayerList& list) {
    const LayerTable& table = tables[number];
    int32_t first = firstRowOf(number);
    list.count = table.count;
    list.layers = &storage.layers[first];
    for (int32_t i = 0; i < table.count; ++i) {
        const LayerRow& row = table.rows[i];
        Layer& layer = storage.layers[first + i];
        layer.texture = row.texture ? lookup(row.texture) : captureName;
        layer.keyCount = row.keyCount;
        layer.blend = row.blend;
        layer.keys = storage.keys[first + i];
        for (int32_t k = 0; k < row.keyCount; ++k)
            layer.keys[k] = row.keys[k];
    }
}

} // namespace

namespace {
ShowLayerLists layerListRecord;
} // namespace

ShowLayerLists& showLayerLists() { return layerListRecord; }

LayerTable layerTable(int number) {
    if (number < 0 || number > layerListCount)
        return LayerTable{nullptr, 0};
    return tables[number];
}

void fillLayerLists(TextureLookup lookup, uint32_t captureName) {
    static_assert(totalRows() == rowCapacity);
    for (int n = 1; n <= layerListCount; ++n)
        build(n, lookup, captureName, showLayerLists().lists[n]);
}

void fillResultList(TextureLookup lookup) { build(0, lookup, 0, showLayerLists().result); }
