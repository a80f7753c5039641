// The layer renderer: easing, key interpolation, colours, blends and the GL
// state a list leaves behind.
#include "fixedgl/gl.h"
#include "layer_test_support.h"
#include "layers/layers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Draws small hand-built layer lists and checks either the pixels they leave or the GL state
// afterwards. Tests about pixels go through drawOn, which takes a background colour, a list and a
// time; tests about state call drawLayerList directly after setting up a known state. The fixture
// readies the display before each of them, since GL calls need a current context. The easing test
// does no drawing and runs without the fixture. Layers point at keys held by the test, so those
// keys must outlive the draw.
class LayerRenderer : public ::testing::Test {
protected:
    void SetUp() override { useHeadlessDisplay(); }
};

// Makes an unrotated, linearly eased key centred on (x, y) in layout units. One grey fills red,
// green and blue on the 0 to 255 scale; it is not clamped here, which lets a test pass 256.
LayerKey keyAt(int32_t time, float x, float y, float width, float height, float grey, float alpha = 255) {
    return LayerKey{time, x, y, easeLinear, 0, width, height, grey, grey, grey, alpha};
}

// First and last lit column of a screen row, -1 when none.
std::pair<int, int> litColumns(const std::vector<Rgba>& screen, int row) {
    int first = -1, last = -1;
    // A pixel counts as lit above half intensity. Gaps between the first and last lit column go
    // unnoticed, so two separate bars would read as one wide one.
    for (int x = 0; x < 800; ++x)
        if (screenPixel(screen, x, row).r > 127) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

TEST(LayerEasing, CurvesBetweenTwoValues) {
    // 0.70710678 is the square root of one half and 0.29289322 is one minus that. Halfway from 10
    // to 30, easeOut has covered 14.14 of the 20 and stands at 24.14, while easeIn has covered
    // 5.86 and stands at 15.86.
    struct Case {
        uint8_t easing;
        float f;
        float expected; // between a = 10 and b = 30
    } cases[] = {
        {easeLinear, 0.0f, 10.0f},  {easeLinear, 0.25f, 15.0f},
        {easeLinear, 1.0f, 30.0f},  {easeOut, 0.0f, 10.0f},
        {easeOut, 0.5f, 10.0f + 20.0f * 0.70710678f}, // fast start
        {easeOut, 1.0f, 30.0f},     {easeIn, 0.0f, 10.0f},
        {easeIn, 0.5f, 10.0f + 20.0f * 0.29289322f},  // slow start
        {easeIn, 1.0f, 30.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(easeValue(c.easing, 10, 30, c.f), c.expected, 1e-4) << int(c.easing) << " at " << c.f;
    // Falling values ease the same way.
    EXPECT_NEAR(easeValue(easeOut, 30, 10, 0.5f), 30.0f - 20.0f * 0.70710678f, 1e-4);
}

TEST_F(LayerRenderer, KeysInterpolateAndHoldOutsideTheirTimes) {
    // A 16-unit wide white bar; its centre says where the layer stands.
    LayerKey moving[] = {keyAt(0, 512, 384, 16, 768, 255), keyAt(1000, 1024, 384, 16, 768, 255)};
    LayerKey peaked[] = {keyAt(0, 100, 384, 16, 768, 255), keyAt(500, 900, 384, 16, 768, 255),
                         keyAt(1000, 100, 384, 16, 768, 255)};
    // Two keys at 500: the later one holds there, and no division by zero
    // throws the bar off screen.
    LayerKey doubled[] = {keyAt(0, 100, 384, 16, 768, 255), keyAt(500, 300, 384, 16, 768, 255),
                          keyAt(500, 700, 384, 16, 768, 255), keyAt(1000, 900, 384, 16, 768, 255)};
    // The second field must equal the length of the key array, because the layer holds only a
    // pointer to the first key.
    Layer movingLayer{whiteTexture(), 2, blendOpaque, moving};
    Layer peakedLayer{whiteTexture(), 3, blendOpaque, peaked};
    Layer doubledLayer{whiteTexture(), 4, blendOpaque, doubled};
    struct Case {
        Layer* layer;
        float t;
        float centre; // layout x
    } cases[] = {
        {&movingLayer, 500, 768},   {&movingLayer, -10, 512},  {&movingLayer, 2000, 1024},
        {&movingLayer, 0, 512},     {&movingLayer, 1000, 1024}, {&movingLayer, 250, 640},
        {&peakedLayer, 500, 900},   {&peakedLayer, 250, 500},  {&peakedLayer, 750, 500},
        {&doubledLayer, 500, 700},  {&doubledLayer, 250, 200}, {&doubledLayer, 750, 800},
    };
    for (const Case& c : cases) {
        LayerList list{1, c.layer};
        std::vector<Rgba> screen = drawOn(0, 0, 0, list, c.t);
        // The bars are 768 units high and centred at 384, so they cross every row and any one will
        // do.
        auto [first, last] = litColumns(screen, 300);
        // Layout units become pixels by 800 / 1024. For centre 768 the bar runs from 760 x 0.78125
        // = 593.75 to 606.25.
        float left = (c.centre - 8) * 800 / 1024;
        // At centre 1024 half the bar is off screen: its right edge would fall at 806.25, so the
        // last column that can be lit ends at 800.
        float right = std::min((c.centre + 8) * 800 / 1024, 800.0f);
        EXPECT_NEAR(first, left, 1.0) << "t " << c.t;
        EXPECT_NEAR(last + 1, right, 1.0) << "t " << c.t;
    }
}

TEST_F(LayerRenderer, OneKeyHoldsAtEveryTime) {
    // The rotation and the three unequal channels make a change in angle or a swapped colour
    // visible. The centre read below stays put under rotation.
    LayerKey only[] = {LayerKey{300, 400, 300, easeLinear, 30, 200, 100, 255, 128, 64, 255}};
    Layer layer{whiteTexture(), 1, blendOpaque, only};
    LayerList list{1, &layer};
    std::vector<Rgba> reference = drawOn(0, 0, 0, list, 300);
    EXPECT_EQ(layoutPixel(reference, 400, 300), (Rgba{255, 128, 64, 255}));
    // The times lie far before, just beside and far after the single key at 300, and each must
    // give the picture drawn at 300 exactly.
    for (float t : {-1000.0f, 0.0f, 299.5f, 300.5f, 1000.0f, 1e6f})
        EXPECT_TRUE(drawOn(0, 0, 0, list, t) == reference) << "t " << t;
}

TEST_F(LayerRenderer, ColoursAboveFullClampAndAdditiveLayersSum) {
    struct Case {
        const char* what;
        uint8_t blend;
        std::vector<float> greys; // one full-screen layer per entry
        uint8_t expected;
    } cases[] = {
        {"255 opaque", blendOpaque, {255}, 255},
        {"256 opaque", blendOpaque, {256}, 255},
        {"one add of 128", blendAdd, {128}, 128},
        {"two adds of 128", blendAdd, {128, 128}, 255},
        {"18 adds of 14", blendAdd, std::vector<float>(18, 14), 252},
    };
    for (const Case& c : cases) {
        std::vector<LayerKey> keys;
        for (float grey : c.greys)
            keys.push_back(keyAt(0, 512, 384, 1024, 768, grey, grey));
        // Pointers into keys are taken only once it is complete, since a further push_back could
        // move the elements and leave earlier layers pointing at freed memory.
        std::vector<Layer> layers;
        for (LayerKey& k : keys)
            layers.push_back(Layer{whiteTexture(), 1, c.blend, &k});
        LayerList list{static_cast<int32_t>(layers.size()), layers.data()};
        std::vector<Rgba> screen = drawOn(0, 0, 0, list, 0);
        // Red at the centre and green near a corner together show that the layer covers the
        // screen. 18 x 14 = 252 stays below the clamp, while 128 + 128 = 256 reaches it.
        EXPECT_NEAR(layoutPixel(screen, 512, 384).r, c.expected, 1) << c.what;
        EXPECT_NEAR(layoutPixel(screen, 5, 5).g, c.expected, 1) << c.what;
    }
}

TEST_F(LayerRenderer, BlendModesSetTheirFunctionsAndUnknownOnesLeaveTheState) {
    struct Case {
        uint8_t blend;
        bool enabled;
        GLint source, destination;
    } cases[] = {
        {blendOpaque, false, GL_ZERO, GL_SRC_COLOR}, // only disables: the function stays
        {blendAdd, true, GL_ONE, GL_ONE},
        {blendAlpha, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {blendAlphaInverse, true, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
        {blendColour, true, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {5, true, GL_ZERO, GL_SRC_COLOR},
        {255, true, GL_ZERO, GL_SRC_COLOR},
    };
    for (const Case& c : cases) {
        glEnable(GL_BLEND);
        // None of the known blends sets this pair, so finding it afterwards proves that the
        // function was left alone. Blending is switched on first for the same reason: only
        // blendOpaque may turn it off.
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        LayerKey k = keyAt(0, 512, 384, 100, 100, 255);
        Layer layer{whiteTexture(), 1, c.blend, &k};
        drawLayerList(LayerList{1, &layer}, 0);
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.enabled) << int(c.blend);
        EXPECT_EQ(source, c.source) << int(c.blend);
        EXPECT_EQ(destination, c.destination) << int(c.blend);
    }
    // The last case leaves blending enabled.
    glDisable(GL_BLEND);
}

// Puts the state at odds with what a drawn list leaves: four switches on, texturing off and three
// matrices away from identity. It ends in modelview mode, which the empty-list test relies on.
void dirtyTheState() {
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    const GLfloat stretch[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GLfloat shrink[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMultMatrixf(stretch);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixf(shrink);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0, 0);
}

// Returns the 16 values in GL's column-major order, so the translation is in elements 12 to 14.
std::vector<float> matrix(GLenum which) {
    std::vector<float> m(16);
    glGetFloatv(which, m.data());
    return m;
}

const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(LayerRenderer, LeavesTheLastLayersPlacementAndTheDocumentedState) {
    uint32_t first = solidTexture(255, 0, 0, 255);
    uint32_t second = solidTexture(0, 255, 0, 255);
    LayerKey a = keyAt(0, 512, 384, 200, 200, 255);
    LayerKey b{0, 300, 200, easeLinear, 30, 100, 50, 10, 20, 30, 40};
    // The two layers differ in texture, blend, place and colour, so whatever remains can be traced
    // to the second one.
    Layer layers[] = {{first, 1, blendAlpha, &a}, {second, 1, blendAdd, &b}};
    dirtyTheState();
    drawLayerList(LayerList{2, layers}, 0);

    GLint mode = 0, bound = 0, source = 0, destination = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    // The layer's placement is multiplied into the projection matrix, which is why that mode stays
    // current and the other two matrices are plain identity.
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), identity);
    EXPECT_EQ(matrix(GL_TEXTURE_MATRIX), identity);
    EXPECT_EQ(static_cast<uint32_t>(bound), second);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);
    for (GLenum off : {GL_LIGHTING, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_CULL_FACE})
        EXPECT_FALSE(glIsEnabled(off)) << off;
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // Key colours are divided by 255 on their way to GL, so 10 becomes about 0.039.
    EXPECT_NEAR(colour[0], 10 / 255.0f, 1e-6);
    EXPECT_NEAR(colour[1], 20 / 255.0f, 1e-6);
    EXPECT_NEAR(colour[2], 30 / 255.0f, 1e-6);
    EXPECT_NEAR(colour[3], 40 / 255.0f, 1e-6);

    // Ortho (0, 1024, 0, 768) x translation (300, 200) x rotation by 30
    // degrees, column-major.
    std::vector<float> projection = matrix(GL_PROJECTION_MATRIX);
    double c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
    double sx = 2.0 / 1024, sy = 2.0 / 768;
    // The last column is the layer's centre in clip space: 300 x 2 / 1024 - 1 = -0.414 and 200 x 2
    // / 768 - 1 = -0.479. The key's width and height of 100 and 50 do not appear, so the size must
    // not be applied as a matrix scale.
    double expected[16] = {sx * c, sy * s, 0, 0, -sx * s, sy * c, 0, 0, 0, 0, -1, 0,
                           sx * 300 - 1, sy * 200 - 1, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expected[i], 1e-6) << "element " << i;
    // Drawing left projection mode current; this goes back to modelview.
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(LayerRenderer, LayerWithoutKeysIsPassedOver) {
    LayerKey k = keyAt(0, 512, 384, 1024, 768, 255);
    // The first layer has a null key pointer, which must not be read. Passing over it must not end
    // the list either, because the second layer has to turn the screen white.
    Layer layers[] = {{whiteTexture(), 0, blendOpaque, nullptr}, {whiteTexture(), 1, blendOpaque, &k},
                      {whiteTexture(), 0, blendOpaque, &k}};
    std::vector<Rgba> screen = drawOn(0, 0, 0, LayerList{3, layers}, 0);
    EXPECT_EQ(layoutPixel(screen, 512, 384).r, 255);
}

TEST_F(LayerRenderer, EmptyListStillSwitchesTheFourStatesOff) {
    dirtyTheState();
    // Taken after dirtying, so it holds the shrunken projection, and loading any other matrix
    // would show in the comparison.
    std::vector<float> projectionBefore = matrix(GL_PROJECTION_MATRIX);
    // With a count of zero the null layer pointer must not be read.
    drawLayerList(LayerList{0, nullptr}, 500);
    for (GLenum off : {GL_LIGHTING, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_CULL_FACE})
        EXPECT_FALSE(glIsEnabled(off)) << off;
    // Nothing else is touched.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), projectionBefore);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Modelview mode is current here, so this removes the translation set by dirtyTheState.
    glLoadIdentity();
}

TEST_F(LayerRenderer, TextureStandsUprightAndUnmirrored) {
    // A 2 x 2 texture, bottom row first: red, green / blue, white.
    uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // GL's default minifying filter needs mipmaps, and with level 0 alone the texture would be
    // incomplete. Nearest sampling also keeps each quadrant one pure colour, so exact comparison
    // works.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    LayerKey k = keyAt(0, 512, 384, 1024, 768, 255);
    Layer layer{name, 1, blendOpaque, &k};
    std::vector<Rgba> screen = drawOn(0, 0, 0, LayerList{1, &layer}, 0);
    // Layout y grows upwards, and each point lies well inside one quadrant around the centre (512,
    // 384). With four different colours, a flip or a swap of the axes changes at least two
    // readings.
    EXPECT_EQ(layoutPixel(screen, 200, 200), (Rgba{255, 0, 0, 255}));   // bottom left
    EXPECT_EQ(layoutPixel(screen, 800, 200), (Rgba{0, 255, 0, 255}));   // bottom right
    EXPECT_EQ(layoutPixel(screen, 200, 600), (Rgba{0, 0, 255, 255}));   // top left
    EXPECT_EQ(layoutPixel(screen, 800, 600), (Rgba{255, 255, 255, 255})); // top right
}

} // namespace
