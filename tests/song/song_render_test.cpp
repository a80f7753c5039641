// The song played by an independent XM player (libxmp) over the show's
// 165.6 seconds: rows fall where the scene windows expect them, the channels
// the scenes read carry notes in their windows, and the mix never clips.
// The render is left in build/test-artefacts/song.wav for listening and sox.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "song_file.h"
#include "support/gl_test.h"

namespace {

constexpr int rate = 44100;
constexpr double showMs = 165600.0;
constexpr int windowCount = 10;
constexpr int channels = 12;

// Scene windows in milliseconds (the long ones are 6 and 8).
constexpr double windowStart[windowCount + 1] = {0,     13800,  27600,  41400,  55200, 69000,
                                                 96600, 110400, 138000, 151800, 165600};

int windowOf(double ms) {
    for (int w = 0; w < windowCount; ++w)
        if (ms < windowStart[w + 1]) return w;
    return windowCount - 1;
}

struct Render {
    std::vector<int16_t> pcm;  // interleaved stereo
    // Note onsets heard per window, channel, and half of the window.
    std::array<std::array<std::array<int, 2>, channels>, windowCount> notes{};
    std::array<std::array<int, channels>, windowCount> onBeat{};  // onsets on rows 0, 4, 8, ...
    std::array<std::array<int, channels>, windowCount> backBeat{};  // onsets on rows 4, 12, 20, ...
    std::vector<double> orderStartMs;  // first time each order position is heard
};

const Render& render() {
    static Render r;
    static bool done = false;
    if (done) return r;
    done = true;
    const std::vector<uint8_t> bytes = songtest::readFileBytes(sourcePath("assets/music/song.xm"));
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        ADD_FAILURE() << "libxmp cannot load the song";
        return r;
    }
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    xmp_start_player(ctx, rate, 0);
    const size_t totalFrames = static_cast<size_t>(showMs / 1000.0 * rate);
    r.orderStartMs.assign(32, -1.0);
    size_t frames = 0;
    while (frames < totalFrames) {
        if (xmp_play_frame(ctx) != 0) break;
        xmp_frame_info fi;
        xmp_get_frame_info(ctx, &fi);
        const double ms = frames * 1000.0 / rate;
        if (fi.pos >= 0 && fi.pos < 32 && r.orderStartMs[fi.pos] < 0) r.orderStartMs[fi.pos] = ms;
        if (fi.frame == 0 && fi.pattern < mi.mod->pat) {
            const int w = windowOf(ms);
            const int half = ms - windowStart[w] < (windowStart[w + 1] - windowStart[w]) / 2 ? 0 : 1;
            const xmp_pattern* pat = mi.mod->xxp[fi.pattern];
            for (int c = 0; c < channels && c < mi.mod->chn; ++c) {
                const xmp_track* track = mi.mod->xxt[pat->index[c]];
                if (fi.row >= track->rows) continue;
                const int n = track->event[fi.row].note;
                if (n == 0 || n > XMP_MAX_KEYS) continue;
                r.notes[w][c][half] += 1;
                if (fi.row % 4 == 0) r.onBeat[w][c] += 1;
                if (fi.row % 8 == 4) r.backBeat[w][c] += 1;
            }
        }
        const int16_t* buf = static_cast<const int16_t*>(fi.buffer);
        const size_t n = static_cast<size_t>(fi.buffer_size) / 4;
        for (size_t i = 0; i < n && frames < totalFrames; ++i, ++frames) {
            r.pcm.push_back(buf[2 * i]);
            r.pcm.push_back(buf[2 * i + 1]);
        }
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);

    // A plain 16-bit stereo WAV of the render.
    const std::string path = artefactPath("song.wav");
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
        const uint32_t dataBytes = static_cast<uint32_t>(r.pcm.size() * 2);
        std::fwrite("RIFF", 1, 4, f);
        u32(36 + dataBytes);
        std::fwrite("WAVEfmt ", 1, 8, f);
        u32(16);
        u16(1);
        u16(2);
        u32(rate);
        u32(rate * 4);
        u16(4);
        u16(16);
        std::fwrite("data", 1, 4, f);
        u32(dataBytes);
        std::fwrite(r.pcm.data(), 2, r.pcm.size(), f);
        std::fclose(f);
    }
    return r;
}

}  // namespace

// Two patterns at speed 6 and BPM 139 last 13.81 s: order position k starts
// at k x 6.9055 s, so every window begins within a row of its bound.
TEST(SongRender, RowsFollowTheSceneWindows) {
    const Render& r = render();
    ASSERT_EQ(r.pcm.size(), static_cast<size_t>(showMs / 1000.0 * rate) * 2) << "song ended early";
    const double orderMs = 64 * 6 * 793.0 * 1000.0 / rate;  // a tick is 793 frames at BPM 139
    for (int k = 1; k < 24; ++k) {
        ASSERT_GE(r.orderStartMs[k], 0.0) << "order " << k << " never heard";
        EXPECT_NEAR(r.orderStartMs[k], k * orderMs, 20.0) << "order " << k;
    }
    EXPECT_NEAR(r.orderStartMs[2], 13800.0, 20.0);
    EXPECT_NEAR(r.orderStartMs[20], 138000.0, 120.0);
}

// The channels each scene reads have notes in both halves of its window:
// 1 in the title, kick 5 and clap 10 from the wireframe on, 8 in the boot
// console. The kick sits on the beat, the clap on the back beat, and the
// title has no kick yet.
TEST(SongRender, SceneChannelsHaveNotesInTheirWindows) {
    const Render& r = render();
    struct Cue { int window, channel; };
    static const Cue cues[] = {
        {0, 1},                    // title jitter
        {1, 5}, {1, 10},           // wireframe glow and android copies
        {2, 10},                   // analysis wire glow
        {3, 5}, {3, 10},           // chrome kicks
        {4, 5},                    // structure glow
        {5, 5}, {5, 10},           // flight glow and wire glow
        {6, 8},                    // boot console glow
    };
    for (const Cue& cue : cues)
        for (int half = 0; half < 2; ++half)
            EXPECT_GE(r.notes[cue.window][cue.channel][half], 4)
                << "window " << cue.window + 1 << " channel " << cue.channel << " half " << half;

    int titleKicks = r.notes[0][5][0] + r.notes[0][5][1];
    EXPECT_EQ(titleKicks, 0) << "the title breathes without the kick";
    for (int w : {1, 3, 5, 7}) {
        const int kicks = r.notes[w][5][0] + r.notes[w][5][1];
        EXPECT_GE(r.onBeat[w][5] * 10, kicks * 8) << "kick off the beat in window " << w + 1;
        EXPECT_GE(r.onBeat[w][5], 28) << "four on the floor in window " << w + 1;
        EXPECT_GE(r.backBeat[w][10] * 2, r.notes[w][10][0] + r.notes[w][10][1]) << "clap off the back beat";
    }
}

// The whole 165.6 s peak below full scale, with at most 0.01 % of the
// samples at the rails, and the music is neither silent nor squashed.
TEST(SongRender, MixStaysBelowFullScale) {
    const Render& r = render();
    ASSERT_FALSE(r.pcm.empty());
    int peak = 0;
    size_t clamped = 0;
    double sumSquares = 0;
    for (int16_t v : r.pcm) {
        const int a = v < 0 ? -v : v;
        peak = std::max(peak, a);
        if (v >= 32767 || v <= -32768) ++clamped;
        sumSquares += static_cast<double>(v) * v;
    }
    const double rms = std::sqrt(sumSquares / r.pcm.size()) / 32768.0;
    EXPECT_LT(peak, 32767);
    EXPECT_LE(clamped * 10000, r.pcm.size());
    EXPECT_GT(rms, 0.05) << "too quiet to be the finished mix";

    // The end: the last chord has faded out before the show ends.
    double tail = 0;
    const size_t last = static_cast<size_t>(rate * 1.0) * 2;
    for (size_t i = r.pcm.size() - last; i < r.pcm.size(); ++i) tail = std::max(tail, std::fabs(r.pcm[i] / 32768.0));
    EXPECT_LT(tail, 0.01) << "the song should end in silence";
}
