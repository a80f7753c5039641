// The layer-list data and what the lists draw at the times that matter.
#include "fixedgl/gl.h"
#include "layer_test_support.h"
#include "layers/layer_lists.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// Checks the layer tables as plain data, then draws the filled lists at chosen times and reads
// single pixels back. The fixture and the lookup handed to the fill functions share two sets:
// visibleKeys, set beforehand, picks the textures that show, and askedKeys collects the keys
// requested. A list has to be filled before it is drawn. With only a few textures visible, a
// pixel's value can be traced to a known layer.
constexpr uint32_t captureName = 4242; // stands for the capture texture's GL name

class LayerLists : public ::testing::Test {
protected:
    void SetUp() override {
        useHeadlessDisplay();
        // The set lives outside the fixture, so keys asked for by an earlier test would otherwise
        // count in the exact comparison.
        askedKeys.clear();
    }
    // Fills every list with only the given keys visible (white), the rest clear.
    void fillShowing(std::set<std::string> keys) {
        visibleKeys = std::move(keys);
        fillLayerLists(pickedLookup, captureName);
        fillResultList(pickedLookup);
    }
};

TEST(LayerTables, EveryLayerHasSortedLinearKeysAndAKnownBlend) {
    // The bound is inclusive: table 0 must have rows too, although the filled lists[0] is expected
    // to stay empty.
    for (int n = 0; n <= layerListCount; ++n) {
        LayerTable table = layerTable(n);
        ASSERT_GT(table.count, 0) << "list " << n;
        for (int32_t i = 0; i < table.count; ++i) {
            const LayerRow& row = table.rows[i];
            ASSERT_GE(row.keyCount, 1) << "list " << n << " layer " << i;
            ASSERT_LE(row.keyCount, maxLayerKeys);
            EXPECT_LE(row.blend, blendColour) << "list " << n << " layer " << i;
            for (int32_t k = 0; k < row.keyCount; ++k) {
                EXPECT_EQ(row.keys[k].easing, easeLinear);
                if (k > 0) {
                    // Strictly rising times mean that no two neighbouring keys in the tables are
                    // zero time apart.
                    EXPECT_LT(row.keys[k - 1].time, row.keys[k].time) << "list " << n << " layer " << i;
                }
            }
        }
    }
    // An index just outside either end gives an empty table.
    EXPECT_EQ(layerTable(-1).count, 0);
    EXPECT_EQ(layerTable(layerListCount + 1).count, 0);
}

TEST_F(LayerLists, AskForExactlyTheTexturesTheTextureSetMakes) {
    visibleKeys.clear();
    fillLayerLists(pickedLookup, captureName);
    const std::set<std::string> startUpKeys = {
        "cell",   "ray2",      "amber02",  "black",     "android",   "white",    "code",     "coder1",
        "coder2", "coder3",    "music",    "musician1", "3d",        "modeller1", "modeller2", "gfx",
        "artist1", "greets",   "szoveg01", "szoveg02",  "szoveg03",  "szoveg04", "szoveg05", "szoveg06",
        "szoveg07", "aqlogo",  "2005",     "aqweb"};
    EXPECT_EQ(askedKeys, startUpKeys);

    // Four of the result list's keys are also start-up keys, so without this the second set could
    // not be told from the first.
    askedKeys.clear();
    fillResultList(pickedLookup);
    EXPECT_EQ(askedKeys, (std::set<std::string>{"ray2", "android", "amber02", "aqweb", "benchmark", "result"}));
}

TEST_F(LayerLists, OnlyTheBlurAndMirrorListsDrawTheCapturedFrame) {
    fillShowing({});
    for (int n = 1; n <= layerListCount; ++n) {
        // The comparison below works both ways: every layer of these three lists must use the
        // capture, and no layer of the others may.
        bool captured = n == 2 || n == 8 || n == 10;
        for (int32_t i = 0; i < showLayerLists().lists[n].count; ++i)
            EXPECT_EQ(showLayerLists().lists[n].layers[i].texture == captureName, captured) << "list " << n << " layer " << i;
    }
    EXPECT_EQ(showLayerLists().lists[2].count, 18);
    EXPECT_EQ(showLayerLists().lists[0].count, 0);
}

TEST_F(LayerLists, WindowFadeIsOpaqueAtTheEndsAndClearBetween) {
    fillShowing({"white"});
    struct Case {
        float t;
        int grey; // over a white screen
    } cases[] = {{0, 0}, {50, 128}, {100, 255}, {500, 255}, {900, 255}, {950, 128}, {1000, 0}, {1200, 0}};
    // Over white, an opaque black layer reads 0 and a clear one 255. At 50 and 950 the fade is
    // halfway, 127.5, hence 128 within 1. The centre and two opposite corners are read, so a fade
    // that misses the edges fails.
    for (const Case& c : cases) {
        std::vector<Rgba> screen = drawOn(1, 1, 1, showLayerLists().lists[7], c.t);
        for (auto [x, y] : {std::pair{512.0f, 384.0f}, {3.0f, 3.0f}, {1020.0f, 765.0f}})
            EXPECT_NEAR(layoutPixel(screen, x, y).g, c.grey, 1) << "t " << c.t;
    }
}

TEST_F(LayerLists, CreditsCaptionLightsAndHandlesSlideIn) {
    fillShowing({"code", "coder1", "coder2", "coder3"});
    struct Point {
        float x, y;
        int grey;
        const char* what;
    };
    struct Case {
        float t;
        std::vector<Point> points;
    } cases[] = {
        // The caption at half its colour weights itself: 0.5 x 0.5. coder1
        // halfway in from 800 to 720 at x 760, half of 128.
        {150, {{420, 85, 64, "caption"}, {860, 85, 64, "coder1"}, {885, 85, 64, "coder1 right edge"},
               {892, 85, 0, "right of coder1"}, {420, 190, 0, "above the row"}}},
        // The caption full; coder1 (720) fades out as coder2 (760) comes in.
        {250, {{420, 85, 255, "caption"}, {700, 85, 128, "coder1 and coder2"}, {870, 85, 64, "coder2"},
               {420, 180, 255, "caption top"}, {892, 85, 0, "right of coder2"}}},
    };
    // A picture centred at 760 ends between 885 and 892. At 250, x 870 is therefore inside coder2
    // but past coder1 at 720 and reads 64, while x 700 lies in both and reads 64 + 64 = 128.
    for (const Case& c : cases) {
        std::vector<Rgba> screen = drawOn(0, 0, 0, showLayerLists().lists[9], c.t);
        for (const Point& p : c.points)
            EXPECT_NEAR(layoutPixel(screen, p.x, p.y).r, p.grey, 2) << p.what << " at " << c.t;
    }
}

TEST_F(LayerLists, FirstQuotationLineIsLitWithItsEchoAt200) {
    fillShowing({"szoveg01", "szoveg02"});
    std::vector<Rgba> screen = drawOn(0, 0, 0, showLayerLists().lists[12], 200);
    EXPECT_NEAR(layoutPixel(screen, 512, 384).r, 255, 1);  // the line, at its centre
    // The line is centred at 512 with its edge at 256, so 262 and 250 sit six units on either side
    // of that edge.
    EXPECT_NEAR(layoutPixel(screen, 262, 384).r, 255, 1);  // its left edge at 256
    EXPECT_NEAR(layoutPixel(screen, 250, 384).r, 64, 1);   // the echo only
    EXPECT_NEAR(layoutPixel(screen, 30, 740).r, 64, 1);    // the echo covers the screen
    EXPECT_NEAR(layoutPixel(screen, 512, 660).r, 64, 1);   // above the line
}

TEST_F(LayerLists, ResultPicturesSlideInTransparentAndThenStandStill) {
    fillShowing({"android", "amber02", "aqweb"});
    std::vector<Rgba> start = drawOn(0, 0, 0, showLayerLists().result, 0);
    for (const Rgba& p : start)
        ASSERT_EQ(p.r, 0);
    // Halfway: android at x 896, half opaque.
    std::vector<Rgba> half = drawOn(0, 0, 0, showLayerLists().result, 50);
    // The picture reaches 256 units to each side of its centre, so at 896 its left edge is 896 -
    // 256 = 640, between this point and the next.
    EXPECT_NEAR(layoutPixel(half, 650, 611).r, 128, 1);
    EXPECT_NEAR(layoutPixel(half, 630, 611).r, 0, 1);

    std::vector<Rgba> arrived = drawOn(0, 0, 0, showLayerLists().result, 100);
    EXPECT_EQ(layoutPixel(arrived, 1000, 611).r, 255); // android at (768, 611)
    EXPECT_EQ(layoutPixel(arrived, 520, 611).r, 255);
    EXPECT_EQ(layoutPixel(arrived, 20, 616).r, 255);   // amber02 at (256, 616)
    EXPECT_EQ(layoutPixel(arrived, 512, 5).r, 255);    // aqweb at (512, 128)
    EXPECT_EQ(layoutPixel(arrived, 100, 340).r, 0);    // beside them
    // Compares the whole screen, so movement or fading after 100 shows up anywhere.
    EXPECT_TRUE(drawOn(0, 0, 0, showLayerLists().result, 700) == arrived);
}

TEST_F(LayerLists, ResultScoreGlowAddsFiveDimCopies) {
    fillShowing({"result"});
    std::vector<Rgba> screen = drawOn(0, 0, 0, showLayerLists().result, 500);
    // Outward from the centre (499.2, 374.4): inside all six, then one copy
    // fewer past each edge. 31.875 each.
    struct Case {
        // Past the main picture's edge five copies remain, 5 x 31.875 = 159.4, then 127.5, 95.6,
        // 63.75 and 31.9. Inside, the sum passes 255 and clamps.
        float x;
        int grey;
    } cases[] = {{499, 255}, {499.2f + 270, 159}, {499.2f + 300, 128}, {499.2f + 330, 96},
                 {499.2f + 360, 64}, {499.2f + 400, 32}, {499.2f + 420, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(layoutPixel(screen, c.x, 374).r, c.grey, 2) << "x " << c.x;
}

} // namespace
