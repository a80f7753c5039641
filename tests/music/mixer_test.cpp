// The mixer: exact reproduction at step 1.0, the end of a sample without a
// loop, forward and ping-pong loops at their boundaries, the volume ramps,
// and the conversion's clamp values.
#include "music/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Follows the layout the loader tests check: length + 8 frames of data, with the frame at the
// loop's end replaced for interpolation. Type 2 loops forward and copies the start frame there,
// type 4 is ping-pong and copies the last one. Looping 100 to 149 of 200 frames thus overwrites
// frame 150. Type 1 ignores the loop arguments.
Sample makeSample(std::vector<int16_t> frames, uint8_t loopType = 1, uint32_t loopStart = 0,
                  uint32_t loopLength = 0) {
    Sample s;
    // The size must be taken before frames is moved from.
    s.length = static_cast<uint32_t>(frames.size());
    s.loopType = loopType;
    s.loopStart = loopType == 1 ? 0 : loopStart;
    s.loopLength = loopType == 1 ? s.length : loopLength;
    s.bits = 16;
    s.data = std::move(frames);
    s.data.resize(s.length + 8, 0);
    uint32_t end = s.loopStart + s.loopLength;
    if (loopType == 2)
        s.data[end] = s.data[s.loopStart];
    if (loopType == 4)
        s.data[end] = s.data[end - 1];
    return s;
}

// 7919 and 20001 share no factor, so no value repeats within 20001 frames and a read of the wrong
// frame shows. The values stay within -10000 ... 10000 and begin -10000, -2081, 5838.
std::vector<int16_t> distinctFrames(int n) {
    std::vector<int16_t> f;
    for (int i = 0; i < n; ++i)
        f.push_back(static_cast<int16_t>((i * 7919) % 20001 - 10000));
    return f;
}

// A voice already at its volumes (no ramp) at step 1.0.
Voice steadyVoice(const Sample& s, int32_t left, int32_t right) {
    // Seen targets equal to the targets keep a ramp from starting; current volumes count in 1/256,
    // hence the factor. The returned copy points at s, so s must outlive it. The shared sequencer
    // is initialised again on each call.
    initVoices(44100);
    Voice v = sequencer().voices[0];
    v.sample = &s;
    v.targetLeft = v.seenTargetLeft = left;
    v.targetRight = v.seenTargetRight = right;
    v.currentLeft = left * 256;
    v.currentRight = right * 256;
    return v;
}

TEST(Mixer, StepOneReproducesTheFrames) {
    Sample s = makeSample(distinctFrames(3000));
    Voice v = steadyVoice(s, 127, 40);
    std::vector<float> acc(2 * 2500, 0.0f);
    mixVoice(v, acc.data(), 1000);
    mixVoice(v, acc.data() + 2000, 1500); // and on across calls
    // Exact equality depends on the order of the float products: volume times scale first, then
    // the frame.
    const float left = 127 * volumeScale, right = 40 * volumeScale;
    for (int i = 0; i < 2500; ++i) {
        ASSERT_EQ(acc[2 * i], static_cast<float>(s.data[i]) * left) << i;
        ASSERT_EQ(acc[2 * i + 1], static_cast<float>(s.data[i]) * right) << i;
    }
    EXPECT_EQ(v.position, 2500u);
    EXPECT_EQ(v.positionFraction, 0u);
}

TEST(Mixer, SampleWithoutLoopStopsAtItsEnd) {
    // The chunks meet the end differently: 1000 finishes exactly on it, 884 and 7 cross it in a
    // later call, 1500 in a single one.
    for (int chunk : {884, 1000, 7, 1500}) {
        Sample s = makeSample(distinctFrames(1000));
        Voice v = steadyVoice(s, 100, 100);
        std::vector<float> acc(2 * 1500, 0.0f);
        for (int at = 0; at < 1500; at += chunk)
            mixVoice(v, acc.data() + 2 * at, std::min(chunk, 1500 - at));
        SCOPED_TRACE(chunk);
        EXPECT_EQ(acc[2 * 999], static_cast<float>(s.data[999]) * (100 * volumeScale));
        for (int i = 1000; i < 1500; ++i)
            ASSERT_EQ(acc[2 * i], 0.0f) << i;
        EXPECT_EQ(v.sample, nullptr);
        EXPECT_EQ(v.position, 0u);
    }
}

TEST(Mixer, ForwardLoopAtTheBoundary) {
    Sample s = makeSample(distinctFrames(200), 2, 100, 50);
    Voice v = steadyVoice(s, 127, 0);
    std::vector<float> acc(2 * 400, 0.0f);
    mixVoice(v, acc.data(), 400);
    const float left = 127 * volumeScale;
    for (int i = 0; i < 400; ++i) {
        // Frames 0 to 149 play once, then 100 to 149 repeat: output 150 is frame 100 and output
        // 399 is frame 149, so the position ends at 100.
        int frame = i < 150 ? i : 100 + (i - 100) % 50;
        ASSERT_EQ(acc[2 * i], static_cast<float>(s.data[frame]) * left) << i;
    }
    EXPECT_EQ(v.position, 100u + (400 - 100) % 50);

    // At step 0.5 the frame between 149 and the extra frame 150 mixes in a
    // copy of frame 100.
    Voice half = steadyVoice(s, 127, 0);
    half.stepInteger = 0;
    half.stepFraction = 0x80000000u;
    std::vector<float> acc2(2 * 400, 0.0f);
    mixVoice(half, acc2.data(), 400);
    // Output 299 stands at 299 * 0.5 = 149.5, and its weight comes out just below one half.
    float w = static_cast<float>(0x80000000u >> 1) * interpolationFactor;
    float between = static_cast<float>(s.data[149]) + w * static_cast<float>(s.data[100] - s.data[149]);
    EXPECT_EQ(acc2[2 * 299], between * left);
    EXPECT_EQ(acc2[2 * 300], static_cast<float>(s.data[100]) * left); // back at the loop start
}

TEST(Mixer, PingPongLoopReversesAtBothEnds) {
    Sample s = makeSample(distinctFrames(200), 4, 100, 50);
    EXPECT_EQ(s.data[150], s.data[149]);
    Voice v = steadyVoice(s, 127, 0);
    std::vector<float> acc(2 * 300, 0.0f);
    // The turn happens within the call that reaches the end, so 150 frames already leave the
    // direction Backward. The last call below holds one run forward and one back.
    mixVoice(v, acc.data(), 150);
    EXPECT_EQ(v.direction, PlayDirection::Backward);
    mixVoice(v, acc.data() + 300, 50);
    EXPECT_EQ(v.direction, PlayDirection::Forward);
    mixVoice(v, acc.data() + 400, 100);
    const float left = 127 * volumeScale;
    // Forward 0 ... 149, back from just under 150 to just over 100, forward
    // again from 100 and back again: each read within 10^-4 of a frame.
    auto expected = [&](int i) {
        // The 1e-9 puts output 150 just under 150, so floor gives 149 and nearly all the weight
        // falls on the extra frame.
        double p = i < 150   ? i
                   : i < 200 ? 150.0 - (i - 150) - 1e-9
                   : i < 250 ? 100.0 + (i - 200)
                             : 150.0 - (i - 250) - 1e-9;
        int k = static_cast<int>(std::floor(p));
        double f = p - k;
        return (s.data[k] + f * (s.data[k + 1] - s.data[k])) * left;
    };
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR(acc[2 * i], expected(i), 2.5) << i;
    // The far end reads the extra frame: just under 150 is frame 149 itself.
    EXPECT_NEAR(acc[2 * 150], s.data[149] * left, 0.01);
}

TEST(Mixer, LoopsNeverReadOutsideTheSample) {
    // Tiny loops from frame 0 at steps far above the loop length, in odd
    // chunks: the sanitizer build checks every read.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        uint32_t length = 1 + random() % 4;
        uint8_t type = round % 2 ? 4 : 2;
        Sample s = makeSample(distinctFrames(static_cast<int>(length) + 2), type, 0, length);
        Voice v = steadyVoice(s, 64, 64);
        // A step near 40 crosses a loop of at most 4 frames many times over, so a single wrap or
        // turn would not bring the position back inside.
        v.stepInteger = random() % 40;
        v.stepFraction = static_cast<uint32_t>(random());
        std::vector<float> acc(2 * 2000, 0.0f);
        for (int at = 0; at < 2000;) {
            int n = 1 + static_cast<int>(random() % 300);
            n = std::min(n, 2000 - at);
            mixVoice(v, acc.data() + 2 * at, n);
            at += n;
        }
        ASSERT_NE(v.sample, nullptr);
        ASSERT_LE(v.position, length);
        for (float x : acc)
            ASSERT_LE(std::fabs(x), 10001.0f * 64 * volumeScale + 1);
    }
}

TEST(Mixer, RampReachesItsTargetAfterExactlyRFrames) {
    for (int32_t rate : {44100, 22050}) {
        // Constant frames make the output show the volume alone.
        Sample s = makeSample(std::vector<int16_t>(5000, 1000), 2, 0, 5000);
        initVoices(rate);
        const int R = sequencer().rampFrames;
        Voice v = sequencer().voices[3];
        v.sample = &s;
        v.targetLeft = 100;
        v.targetRight = 50;
        std::vector<float> acc(2 * 4 * R, 0.0f);
        // In uneven pieces: the ramp goes on across calls.
        mixVoice(v, acc.data(), R / 3);
        // The two pieces stop one frame short of the ramp's end: for R = 128 they are 42 + 85 =
        // 127.
        mixVoice(v, acc.data() + 2 * (R / 3), R - R / 3 - 1);
        EXPECT_EQ(v.rampFramesLeft, 1);
        EXPECT_LT(v.currentLeft, 100 * 256);
        mixVoice(v, acc.data() + 2 * (R - 1), 1);
        EXPECT_EQ(v.rampFramesLeft, 0);
        EXPECT_EQ(v.currentLeft, 100 * 256);
        EXPECT_EQ(v.currentRight, 50 * 256);
        mixVoice(v, acc.data() + 2 * R, R);
        SCOPED_TRACE(rate);
        EXPECT_EQ(acc[0], 0.0f); // the first frame at the volume before the first step
        for (int i = 1; i < R; ++i) {
            // Frame i is heard before its own step is added, so it has i / R of the target and
            // stays below it until frame R.
            EXPECT_NEAR(acc[2 * i], 1000.0f * 100 * volumeScale * i / R, 0.05f) << i;
            EXPECT_LT(acc[2 * i], 1000.0f * 100 * volumeScale);
        }
        for (int i = R; i < 2 * R; ++i) {
            ASSERT_EQ(acc[2 * i], 1000.0f * (100 * volumeScale)) << i; // held
            ASSERT_EQ(acc[2 * i + 1], 1000.0f * (50 * volumeScale)) << i;
        }
        // And back to 0 over R frames.
        v.targetLeft = v.targetRight = 0;
        // Fills frames 2R to 4R: the first is still at full volume, and from 3R on there is
        // silence.
        mixVoice(v, acc.data() + 4 * R, 2 * R);
        EXPECT_NEAR(acc[2 * (2 * R)], 1000.0f * 100 * volumeScale, 0.01f);
        EXPECT_GT(acc[2 * (3 * R - 1)], 0.0f);
        for (int i = 3 * R; i < 4 * R; ++i)
            ASSERT_EQ(acc[2 * i], 0.0f) << i;
        EXPECT_EQ(v.currentLeft, 0);
    }
}

TEST(Mixer, ATargetChangeDuringARampStartsANewOne) {
    Sample s = makeSample(std::vector<int16_t>(5000, 1000), 2, 0, 5000);
    initVoices(44100);
    Voice v = sequencer().voices[0];
    v.sample = &s;
    v.targetLeft = 127;
    std::vector<float> acc(2 * 400, 0.0f);
    mixVoice(v, acc.data(), 64); // half way
    int halfway = v.currentLeft;
    // Half of 127 * 256 is 127 * 128 = 16256; the tolerance of 200 is less than one volume unit of
    // 256.
    EXPECT_NEAR(halfway, 127 * 128, 200);
    v.targetLeft = 0;
    // The new ramp takes its full 128 frames from the halfway level, not the 64 the old one had
    // left, so one remains after 127.
    mixVoice(v, acc.data() + 128, 127);
    EXPECT_EQ(v.rampFramesLeft, 1);
    mixVoice(v, acc.data() + 128 + 254, 1);
    EXPECT_EQ(v.currentLeft, 0);
    EXPECT_EQ(v.rampFramesLeft, 0);
}

TEST(Mixer, OnlyVoicesWithSamplesBelow64AreMixed) {
    Sample s = makeSample(distinctFrames(100));
    initVoices(44100);
    sequencer().voices[64] = steadyVoice(s, 100, 100);
    sequencer().voices[64].index = 64;
    std::vector<float> acc(200, 0.0f);
    mixVoices(acc.data(), 100);
    for (float x : acc)
        ASSERT_EQ(x, 0.0f);
    sequencer().voices[63] = steadyVoice(s, 100, 100);
    mixVoices(acc.data(), 100);
    // Index 2 is the left side of frame 1, whose value is -2081.
    EXPECT_NE(acc[2], 0.0f);
    // The empty sample stops its voice without a read.
    sequencer().voices[5].sample = &emptySample;
    sequencer().voices[5].targetLeft = 100;
    mixVoices(acc.data(), 10);
    EXPECT_EQ(sequencer().voices[5].sample, nullptr);
    // voices[63] was given a pointer to the local s, so the shared voices are reset before it goes
    // away.
    initVoices(44100);
}

TEST(Mixer, InterpolationWeightStaysJustBelowOne) {
    EXPECT_EQ(interpolationFactor, 4.656119934e-10f);
    // 0x7FFFFFFF becomes 2^31 as a float, so a factor of exactly 2^-31 would give 1.0; this
    // smaller one gives about 0.99989.
    float top = static_cast<float>(0xFFFFFFFFu >> 1) * interpolationFactor;
    EXPECT_LT(top, 0.99990f);
    EXPECT_GT(top, 0.99985f);
    EXPECT_EQ(static_cast<float>(0x80000000u >> 1) * interpolationFactor, 0.5f * 0.99989414f);
}

TEST(Mixer, ConvertBlockRoundsAndClamps) {
    struct Row {
        float in;
        int16_t out;
    };
    // Values round to the nearest integer, halves to even, and only then are checked against the
    // 16-bit range. 32767.5 rounds to 32768 and becomes 32727, while -32768.5 rounds to -32768 and
    // stays.
    const Row rows[] = {
        {32767.4f, 32767}, {32767.6f, 32727},  {-32768.6f, -32728}, {32767.5f, 32727},
        {-32768.5f, -32768}, {-32768.4f, -32768}, {0.5f, 0},         {1.5f, 2},
        {-2.5f, -2},       {-0.6f, -1},        {1e9f, 32727},       {-1e9f, -32728},
    };
    std::vector<float> acc;
    for (const Row& r : rows)
        acc.push_back(r.in);
    std::vector<int16_t> pcm(acc.size());
    // The count is in stereo frames, so the table needs an even number of rows: 12 values are 6
    // frames.
    convertBlock(pcm.data(), acc.data(), static_cast<int>(acc.size() / 2));
    for (size_t i = 0; i < acc.size(); ++i)
        EXPECT_EQ(pcm[i], rows[i].out) << rows[i].in;
}

} // namespace
