// Cross-check with an independent XM player: for the shared modules whose
// pattern commands all lie within what this sequencer plays, the first 64
// rows start at the same output frame in both players at 44100 Hz.
#include "core/assets.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "music/wav_export.h"
#include "support/xm_builder.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <xmp.h>

namespace {

// The modules listed as using only the commands played here.
const char* const peerModules[] = {
    "bidi_sync.xm", "finefx_ft2.xm", "ft2_double_toneporta.xm", "ft2_envelope_reset.xm",
    "ft2_instrument_memory_default.xm", "ft2_invalid_porta_target.xm", "ft2_note_range_instrument_fade.xm",
    "mpt_xm_double_toneporta.xm", "mt2_xm_double_toneporta.xm", "rstst_double_toneporta.xm", "test.xm",
    "xm_portamento_envelope_reset.xm", "3xxins.xm", "ArpSlide_old.xm", "ArpeggioClamp.xm", "ArpeggioClamp_old.xm",
    "AutoVibratoSweepKeyOff.xm", "BidiPrecision.xm", "EnvLoops.xm", "EnvOff.xm", "Finetune-Precision.xm",
    "FreqWraparound.xm", "KeyOff2.xm", "NoteLimit.xm", "NoteLimit2.xm", "NoteOffFade.xm", "NoteOffInstrChange.xm",
    "Off-Porta.xm", "PanMemory.xm", "PanMemory2.xm", "PanSustainRelease.xm", "Pickup.xm", "Porta-Pickup.xm",
    "PortaJustStoppedNote.xm", "PortaResetDirection.xm", "SampleChange.xm", "TonePortamentoMemory.xm",
    "Tremor.xm", "TremorInstr.xm", "TremorRecover.xm", "key_off.xm", "lowest.xm", "pathead.xm",
};

struct RowStart {
    int order, row;
    uint64_t frame;
};

// Our rows: a row starts with the tick that runs the row step.
std::vector<RowStart> ourRows(Module& m, size_t count) {
    initVoices(44100);
    startSequencer(m);
    std::vector<RowStart> rows;
    uint64_t frame = 0;
    for (int guard = 0; rows.size() < count && guard < 100000; ++guard) {
        bool rowTick = m.tick == 0;
        advanceTick(m);
        if (rowTick)
            rows.push_back({m.orderPosition, m.row, frame});
        frame += static_cast<uint64_t>(m.samplesPerTick);
    }
    return rows;
}

std::vector<RowStart> peerRows(const std::vector<uint8_t>& bytes, size_t count) {
    std::vector<RowStart> rows;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        xmp_free_context(ctx);
        return rows;
    }
    xmp_start_player(ctx, 44100, 0);
    xmp_frame_info info;
    uint64_t frame = 0;
    for (int guard = 0; rows.size() < count && guard < 100000; ++guard) {
        if (xmp_play_frame(ctx) != 0)
            break;
        xmp_get_frame_info(ctx, &info);
        if (info.loop_count > 0)
            break;
        if (info.frame == 0)
            rows.push_back({info.pos, info.row, frame});
        frame += static_cast<uint64_t>(info.buffer_size / 4);
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return rows;
}

TEST(PeerPlayer, RowStartTimesOfTheFirst64Rows) {
    std::string dir = sharedXmDir() + "/tests/";
    if (readFileBytes(dir + peerModules[0]).empty())
        GTEST_SKIP() << noSharedModule(dir + peerModules[0]);
    int compared = 0;
    for (const char* name : peerModules) {
        std::vector<uint8_t> bytes = readFileBytes(dir + name);
        if (bytes.empty())
            continue;
        SCOPED_TRACE(name);
        std::unique_ptr<Module> m = loadModule(bytes.data(), bytes.size());
        ASSERT_TRUE(m);
        std::vector<RowStart> peer = peerRows(bytes, 64);
        ASSERT_FALSE(peer.empty());
        std::vector<RowStart> ours = ourRows(*m, peer.size());
        ASSERT_EQ(ours.size(), peer.size());
        for (size_t i = 0; i < peer.size(); ++i) {
            EXPECT_EQ(ours[i].frame, peer[i].frame) << "row " << i;
            EXPECT_EQ(ours[i].row, peer[i].row) << "row " << i;
            EXPECT_EQ(ours[i].order, peer[i].order) << "row " << i;
            if (ours[i].frame != peer[i].frame)
                break;
        }
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "no shared modules";
    EXPECT_EQ(compared, static_cast<int>(std::size(peerModules)));
}

// Rows last speed x floor(44100 x 2.5 / BPM) frames in the peer. The show's
// tempo formula, truncated in floating point, agrees for every BPM a module
// can set but 42, where 2625 exactly comes out as 2624.99... and truncates
// to 2624 (kept: it is how the show has always timed its ticks).
TEST(PeerPlayer, TickLengthForEveryBpm) {
    initVoices(44100);
    Module m;
    for (int bpm = 32; bpm <= 255; ++bpm) {
        setTempo(m, bpm);
        EXPECT_EQ(m.samplesPerTick, 110250 / bpm - (bpm == 42 ? 1 : 0)) << bpm;
    }
    setTempo(m, 125);
    EXPECT_EQ(m.samplesPerTick, 882);
    setTempo(m, 139);
    EXPECT_EQ(m.samplesPerTick, 793);
}

} // namespace

// The show's own song: every row of the 24 stored orders starts at the same
// frame in both players.
TEST(PeerPlayer, EmbeddedSongRowTimesAgree) {
    AssetBytes song = findAsset("music/song.xm");
    ASSERT_TRUE(song.data);
    std::vector<uint8_t> bytes(song.data, song.data + song.size);
    std::unique_ptr<Module> m = loadModule(bytes.data(), bytes.size());
    ASSERT_TRUE(m);
    const size_t rows = 24 * 64;
    std::vector<RowStart> peer = peerRows(bytes, rows);
    ASSERT_EQ(peer.size(), rows);
    std::vector<RowStart> ours = ourRows(*m, rows);
    ASSERT_EQ(ours.size(), rows);
    for (size_t i = 0; i < rows; ++i) {
        ASSERT_EQ(ours[i].frame, peer[i].frame) << "row " << i;
        ASSERT_EQ(ours[i].order, peer[i].order) << "row " << i;
        ASSERT_EQ(ours[i].row, peer[i].row) << "row " << i;
    }
}

// The song as the show plays it (165.6 s through the show's own mixer and
// ring) peaks below full scale and clamps no more than 0.01 % of samples.
TEST(EmbeddedSong, ShowRenderStaysBelowFullScale) {
    AssetBytes song = findAsset("music/song.xm");
    ASSERT_TRUE(song.data);
    std::unique_ptr<Module> m = loadModule(song.data, song.size);
    ASSERT_TRUE(m);
    std::string path = ::testing::TempDir() + "/zyn_song_render.wav";
    std::string message;
    const uint32_t frames = 165600u * 441u / 10u;
    ASSERT_TRUE(exportWav(path.c_str(), m.get(), exportRate, frames, message)) << message;
    std::vector<uint8_t> wav = readFileBytes(path);
    std::remove(path.c_str());
    ASSERT_EQ(wav.size(), 44 + static_cast<size_t>(frames) * 4);
    size_t samples = (wav.size() - 44) / 2, atRail = 0;
    int peak = 0;
    double sumSquares = 0;
    for (size_t i = 0; i < samples; ++i) {
        int v = static_cast<int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
        peak = std::max(peak, std::abs(v));
        sumSquares += static_cast<double>(v) * v;
        // The converter clamps to 32767 / 32727 above and -32728 / -32768 below.
        if (v >= 32727 || v <= -32728)
            ++atRail;
    }
    EXPECT_LT(peak, 32727);
    EXPECT_LE(static_cast<double>(atRail), samples * 1e-4);
    EXPECT_GT(std::sqrt(sumSquares / samples), 1000.0); // and it is music, not silence
}
