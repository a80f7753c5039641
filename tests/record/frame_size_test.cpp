// The picture in a frame of any size: the largest 4:3 rectangle, centred
// (an odd bar's spare pixel goes above or to the right), and its scale.
#include "platform/display/display.h"

#include <gtest/gtest.h>

namespace {
TEST(FrameSize, ThePictureIsTheLargestCentredFourByThree) {
    struct Case {
        int width, height;
        int x, y, w, h;
        float scale;
    } cases[] = {
        {800, 600, 0, 0, 800, 600, 1.0f},            // the show's own
        {1600, 1200, 0, 0, 1600, 1200, 2.0f},        // 2x
        {3200, 2400, 0, 0, 3200, 2400, 4.0f},        // 4x
        {1920, 1080, 240, 0, 1440, 1080, 1.8f},      // 16:9: bars left and right
        {3840, 2160, 480, 0, 2880, 2160, 3.6f},      // 2160p
        {1000, 1000, 0, 125, 1000, 750, 1.25f},      // square: bars above and below
        {801, 600, 0, 0, 800, 600, 1.0f},            // one column spare, on the right
        {800, 601, 0, 0, 800, 600, 1.0f},            // one row spare, at the top
        {1366, 768, 171, 0, 1024, 768, 1.28f},       // 1366 x 768: 1024 x 768 at 171
        {8192, 8192, 0, 1024, 8192, 6144, 10.24f},   // the largest
    };
    for (const Case& c : cases) {
        const FrameSize f = frameSizeFor(c.width, c.height);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.pictureX, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(f.pictureY, c.y) << c.width << "x" << c.height;
        EXPECT_EQ(f.pictureWidth, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(f.pictureHeight, c.h) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(f.scale, c.scale) << c.width << "x" << c.height;
    }
    // Without --size the record is the show's 800 x 600 itself.
    const FrameSize d;
    EXPECT_EQ(d.width, displayWidth);
    EXPECT_EQ(d.height, displayHeight);
    EXPECT_EQ(d.pictureWidth, displayWidth);
    EXPECT_EQ(d.pictureHeight, displayHeight);
    EXPECT_EQ(d.scale, 1.0f);
}
} // namespace
