// The pattern table and the music sync levels.
#include "core/assets.h"
#include "music/module.h"
#include "music/music_sync.h"
#include "music/playback.h"
#include "support/xm_builder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::unique_ptr<PatternTable> tableOf(const TestSong& song) {
    auto table = std::make_unique<PatternTable>();
    std::vector<uint8_t> image = buildXm(song);
    buildPatternTable(image.data(), image.size(), *table);
    return table;
}

TestSong twelveChannels() {
    TestSong song;
    song.channels = 12;
    song.patterns = {TestPattern{}, TestPattern{}};
    song.orders = {0, 1, 2}; // pattern 2 is not stored
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 12; ++c)
            if ((r + c) % 3 == 0)
                song.cell(0, r, c).note = static_cast<uint8_t>(1 + (r * c) % 96);
    song.cell(1, 0, 1) = {49, 1, 0, 0, 0};
    song.cell(1, 0, 5) = {97, 0, 0, 0, 0}; // key off counts as a note
    song.cell(1, 0, 7) = {0, 200, 0x40, 0xF, 0x8B};
    return song;
}

TEST(MusicSync, TableHoldsTheCellsAsTheyAre) {
    auto table = tableOf(twelveChannels());
    EXPECT_EQ(table->tableOrders[0], 0);
    EXPECT_EQ(table->tableOrders[2], 2);
    EXPECT_EQ(table->syncDecay, 1.0f);
    EXPECT_EQ(table->lastSyncTime, 0u);
    const TablePattern& p1 = table->patterns[1];
    EXPECT_EQ(p1.notes[1 * 64 + 0], 49);
    EXPECT_EQ(p1.instruments[1 * 64 + 0], 1);
    EXPECT_EQ(p1.notes[5 * 64 + 0], 97); // not turned into 255
    EXPECT_EQ(p1.instruments[7 * 64 + 0], 200); // no clamp
    EXPECT_EQ(p1.volumes[7 * 64 + 0], 0x40);
    EXPECT_EQ(p1.effects[7 * 64 + 0], 0xF);
    EXPECT_EQ(p1.params[7 * 64 + 0], 0x8B);
    // The module loader agrees on every note of pattern 0 (but for key off).
    std::vector<uint8_t> image = buildXm(twelveChannels());
    std::unique_ptr<Module> m = loadModule(image.data(), image.size());
    ASSERT_TRUE(m);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 12; ++c)
            ASSERT_EQ(table->patterns[0].notes[c * 64 + r], m->patterns[0].cells[static_cast<size_t>(r * 12 + c)].note);
}

TEST(MusicSync, LevelsJumpAndDecay) {
    auto table = tableOf(twelveChannels());
    table->syncDecay = 300.0f;
    // First update: time - 0 is subtracted, so a level without a note is 0.
    for (float& l : table->syncLevel)
        l = 1.0f;
    updateMusicSync(*table, 5000, 0, 1);
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(table->syncLevel[c], c == 1 || c == 5 ? 1.0f : 0.0f) << c;
    // Row 1 of pattern 1 is empty: 150 ms later the two levels are at one half.
    updateMusicSync(*table, 5150, 1, 1);
    EXPECT_FLOAT_EQ(table->syncLevel[1], 0.5f);
    EXPECT_FLOAT_EQ(table->syncLevel[5], 0.5f);
    EXPECT_EQ(table->syncLevel[0], 0.0f);
    updateMusicSync(*table, 5300, 1, 1);
    EXPECT_EQ(table->syncLevel[1], 0.0f);
    updateMusicSync(*table, 5400, 1, 1);
    EXPECT_EQ(table->syncLevel[1], 0.0f); // never below 0
    EXPECT_EQ(table->lastSyncTime, 5400u);
    // A level stays at 1 while the heard row holds its note.
    updateMusicSync(*table, 5410, 0, 1);
    updateMusicSync(*table, 5500, 0, 1);
    EXPECT_EQ(table->syncLevel[1], 1.0f);
    // Two channels set, the others keep decaying.
    table->syncLevel[3] = 0.9f;
    updateMusicSync(*table, 5530, 0, 1);
    EXPECT_FLOAT_EQ(table->syncLevel[3], 0.8f);
}

TEST(MusicSync, ChannelsBeyondTheSongAndMissingPatternsStaySilent) {
    auto table = tableOf(twelveChannels());
    table->syncDecay = 300.0f;
    uint32_t t = 0;
    for (int order = 0; order < 3; ++order)
        for (int row = 0; row < 64; ++row) {
            t += 108;
            updateMusicSync(*table, t, static_cast<uint8_t>(row), static_cast<uint8_t>(order));
            for (int c = 12; c < 32; ++c)
                ASSERT_EQ(table->syncLevel[c], 0.0f);
            if (order == 2) { // pattern 2 is not stored: no level rises
                for (int c = 0; c < 32; ++c)
                    ASSERT_LT(table->syncLevel[c], 1.0f);
            }
        }
    // Rows past 64 and orders naming a pattern past the table hold nothing.
    updateMusicSync(*table, t + 1000, 200, 0);
    table->tableOrders[9] = 250;
    updateMusicSync(*table, t + 2000, 3, 9);
    for (float l : table->syncLevel)
        EXPECT_EQ(l, 0.0f);
}

TEST(MusicSync, DamagedImagesGiveAPartialTable) {
    std::vector<uint8_t> image = buildXm(twelveChannels());
    auto table = std::make_unique<PatternTable>();
    for (size_t n = 0; n < image.size(); n += 7) {
        buildPatternTable(image.data(), n, *table);
        ASSERT_EQ(table->syncDecay, 1.0f);
    }
    buildPatternTable(nullptr, 0, *table);
    for (uint8_t o : table->tableOrders)
        EXPECT_EQ(o, 0);
}

TEST(MusicSync, ShowTableFeedsThePlaybackLevels) {
    patternTable().syncLevel[8] = 0.25f;
    EXPECT_EQ(syncLevels()[8], 0.25f);
    patternTable().syncDecay = 300.0f;
    patternTable().lastSyncTime = 0;
    updateMusicSync(30u, 0, 0);
    EXPECT_FLOAT_EQ(syncLevels()[8], 0.15f);
    std::memset(&patternTable(), 0, sizeof patternTable());
}

TEST(MusicSync, EmbeddedSong) {
    AssetBytes song = findAsset("music/song.xm");
    if (!song.data)
        GTEST_SKIP() << "the song asset is not there yet";
    auto table = std::make_unique<PatternTable>();
    buildPatternTable(song.data, song.size, *table);
    table->syncDecay = 300.0f;
    std::unique_ptr<Module> m = loadModule(song.data, song.size);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->channelCount, 12);
    EXPECT_EQ(m->songLength, 25);
    // Order 24 names pattern 15, not stored: no level rises there.
    EXPECT_EQ(table->tableOrders[24], 15);
    uint32_t t = 0;
    for (int order = 0; order < 25; ++order)
        for (int row = 0; row < 64; ++row) {
            t += 108;
            updateMusicSync(*table, t, static_cast<uint8_t>(row), static_cast<uint8_t>(order));
            for (int c = 12; c < 32; ++c)
                ASSERT_EQ(table->syncLevel[c], 0.0f);
            if (order == 24) {
                for (int c = 0; c < 12; ++c)
                    ASSERT_LT(table->syncLevel[c], 1.0f);
            }
        }
}

} // namespace
