// The committed song has the shape the rest of the show relies on, uses only
// the commands the show's sequencer plays, and is what the tool writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "core/assets.h"
#include "song_file.h"
#include "support/emulator.h"
#include "support/gl_test.h"

using songtest::Cell;
using songtest::SongFile;

namespace {

// A file that cannot be opened gives an empty vector, which readSong rejects as shorter than the
// header.
std::vector<uint8_t> committedSong() { return songtest::readFileBytes(sourcePath("assets/music/song.xm")); }

}  // namespace

TEST(SongShape, HeaderOrdersAndPatterns) {
    const std::vector<uint8_t> bytes = committedSong();
    ASSERT_GE(bytes.size(), 36000u);
    ASSERT_LE(bytes.size(), 44000u);
    const SongFile s = songtest::readSong(bytes);
    ASSERT_TRUE(s.ok) << s.error;
    // readSong does not complain about trailing bytes itself; it only reports where the last
    // sample ended.
    EXPECT_EQ(s.endOffset, bytes.size()) << "bytes after the last sample";

    EXPECT_EQ(s.headerSize, 276u);
    EXPECT_EQ(s.songLength, 25);
    EXPECT_EQ(s.restart, 0);
    EXPECT_EQ(s.channels, 12);
    EXPECT_EQ(s.patternCount, 15);
    EXPECT_EQ(s.instrumentCount, 17);
    EXPECT_EQ(s.flags & 1, 1) << "linear frequency table";
    EXPECT_EQ(s.tempo, 6);
    EXPECT_EQ(s.bpm, 125);
    const std::vector<int> orders = {1, 1, 2, 2, 3, 3, 4, 4, 0, 5, 7, 7, 6, 6, 8, 8, 9, 9, 10, 10, 11, 12, 13, 14, 15};
    // Only the first 25 slots, the song length, are played. The loop below requires the unused
    // ones to be 0.
    EXPECT_EQ(std::vector<int>(s.orders.begin(), s.orders.begin() + 25), orders);
    for (int i = 25; i < 256; ++i) EXPECT_EQ(s.orders[i], 0) << "order slot " << i;

    // The header says BPM 125, but the music runs at 139 (0x8B). Each stored pattern therefore
    // sets it on row 0, in exactly one channel, and does not depend on the pattern played before
    // it.
    for (int p = 0; p < s.patternCount; ++p) {
        ASSERT_EQ(s.patterns[p].rows, 64) << "pattern " << p;
        int bpmCells = 0;
        for (int c = 0; c < s.channels; ++c) {
            const Cell& cell = s.cell(p, 0, c);
            if (cell.effect == 0xF && cell.param == 0x8B) ++bpmCells;
        }
        EXPECT_EQ(bpmCells, 1) << "pattern " << p << " sets BPM 139 once on row 0";
    }
}

TEST(SongShape, InstrumentsAndSamples) {
    const SongFile s = songtest::readSong(committedSong());
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.instruments.size(), 17u);
    // These tallies show at the end that the song really contains each kind of sample; without
    // them a branch that was never entered would pass unnoticed.
    int empty = 0, eightBit = 0, sixteenBit = 0, looped = 0, oneShot = 0, enveloped = 0, sustained = 0;
    for (size_t i = 0; i < s.instruments.size(); ++i) {
        const auto& ins = s.instruments[i];
        SCOPED_TRACE("instrument " + std::to_string(i + 1));
        // An assertion that stops the test, because samples[0] is read just below.
        ASSERT_EQ(ins.sampleCount, 1);
        ASSERT_EQ(ins.headerSize, 263u);
        const auto& smp = ins.samples[0];
        // An instrument without sample data is only counted, and the checks below do not apply to
        // it.
        if (smp.lengthBytes == 0) {
            ++empty;
            continue;
        }
        EXPECT_LE(smp.volume, 64);
        EXPECT_NE(smp.loopKind(), 2) << "no ping-pong loops";
        if (smp.wide()) {
            ++sixteenBit;
            // Lengths are in bytes and a 16-bit sample takes two, so an odd length would cut the
            // last one in half.
            EXPECT_EQ(smp.lengthBytes % 2, 0u);
        } else {
            ++eightBit;
        }
        if (smp.loopKind() == 1) {
            ++looped;
            EXPECT_GT(smp.loopLengthBytes, 0u);
            // The loop end, start plus length, may equal the sample length but not pass it.
            EXPECT_LE(smp.loopStartBytes + smp.loopLengthBytes, smp.lengthBytes);
        } else {
            ++oneShot;
        }
        // Bit 0 of the type switches the envelope on and bit 1 adds the sustain point.
        if (ins.volumeType & 1) {
            ++enveloped;
            ASSERT_GE(ins.volumePoints, 2);
            // Ticks must rise strictly, so each segment between two points has a length above
            // zero.
            for (int k = 1; k < ins.volumePoints; ++k) EXPECT_GT(ins.envelope[k].first, ins.envelope[k - 1].first);
            for (const auto& pt : ins.envelope) EXPECT_LE(pt.second, 64);
            if (ins.volumeType & 2) {
                ++sustained;
                // The sustain value is an index counted from 0, so it must stay below the number
                // of points.
                EXPECT_LT(ins.volumeSustain, ins.volumePoints);
                EXPECT_GT(ins.fadeout, 0) << "a held sound must fade after key off";
            } else {
                EXPECT_EQ(ins.envelope.back().second, 0) << "an envelope without sustain must end silent";
            }
        } else if (smp.loopKind() == 1) {
            ADD_FAILURE() << "a looped sample without envelope would sound for ever";
        }
    }
    EXPECT_EQ(empty, 2);
    EXPECT_GT(eightBit, 0);
    EXPECT_GT(sixteenBit, 0);
    EXPECT_GT(looped, 0);
    EXPECT_GT(oneShot, 0);
    EXPECT_GT(enveloped, 0);
    EXPECT_GT(sustained, 0);
}

// Every cell stays within what the show's sequencer plays: the effects it
// implements (fine volume slide down is ignored there, so it is tolerated),
// volume-column bytes with a meaning, notes with their instrument, bare key
// offs, and no empty instrument played.
TEST(SongShape, OnlyImplementedCommands) {
    const SongFile s = songtest::readSong(committedSong());
    ASSERT_TRUE(s.ok) << s.error;
    // 0 belongs to the set because a cell without an effect holds 0 there.
    const std::set<int> effects = {0x0, 0x1, 0x2, 0x3, 0x5, 0xA, 0xE, 0xF, 0x14, 0x1D};
    int notes = 0;
    for (int p = 0; p < s.patternCount; ++p)
        for (int row = 0; row < 64; ++row)
            for (int c = 0; c < s.channels; ++c) {
                const Cell& cell = s.cell(p, row, c);
                SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(row) + " channel " +
                             std::to_string(c));
                EXPECT_TRUE(effects.count(cell.effect)) << "effect " << cell.effect;
                // The high half of the parameter selects the extended command and the low half is
                // its value: 0xB2 >> 4 gives 0xB.
                if (cell.effect == 0xE) {
                    EXPECT_TRUE((cell.param >> 4) == 0xA || (cell.param >> 4) == 0xB);
                }
                if (cell.effect == 0xF) {
                    EXPECT_TRUE(cell.param == 0x8B && row == 0) << "tempo stays 6 at BPM 139";
                }
                // 0 means that the volume column is empty. The range 0x10 to 0x50 sets volumes 0
                // to 64.
                if (cell.volume) {
                    const bool setVolume = cell.volume >= 0x10 && cell.volume <= 0x50;
                    const bool fineSlide = cell.volume >= 0x80 && cell.volume <= 0x9F;
                    const bool panning = cell.volume >= 0xC0 && cell.volume <= 0xCF;
                    EXPECT_TRUE(setVolume || fineSlide || panning) << "volume byte " << cell.volume;
                }
                // Key off is the value just above the highest note, 96, and has to be sorted out
                // before the range checks.
                if (cell.note == 97) {
                    EXPECT_EQ(cell.instrument, 0) << "key off carries no instrument";
                } else if (cell.note) {
                    ASSERT_GE(cell.note, 1);
                    ASSERT_LE(cell.note, 96);
                    // Instruments count from 1, so these two assertions must stop the test before
                    // the index below is used. samples[0] also relies on each instrument having a
                    // sample, which InstrumentsAndSamples asserts.
                    ASSERT_GE(cell.instrument, 1) << "every note names its instrument";
                    ASSERT_LE(cell.instrument, s.instrumentCount);
                    EXPECT_GT(s.instruments[cell.instrument - 1].samples[0].lengthBytes, 0u) << "plays an empty sample";
                    ++notes;
                } else {
                    EXPECT_EQ(cell.instrument, 0) << "instrument without note";
                }
            }
    // Keeps the test from passing on a song whose cells are nearly all empty.
    EXPECT_GT(notes, 1000);
}

// The tool writes exactly the committed bytes, and the program embeds them.
TEST(SongShape, ToolReproducesTheAsset) {
    // The tool is looked for beside the running test program, so the working directory does not
    // matter.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path tool = self.parent_path() / "make_song";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool << " not built";
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dirTemplate[] = "/tmp/zyn_song_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string out = std::string(dirTemplate) + "/song.xm";

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // In the child, exec returns only when it fails. _exit then leaves without running the exit
    // handlers or flushing the buffers copied from the parent, and 127 makes the parent's status
    // check fail.
    if (pid == 0) {
        const std::string toolPath = tool.string();
        if (const char* emulator = testEmulator())
            execlp(emulator, emulator, toolPath.c_str(), out.c_str(), static_cast<char*>(nullptr));
        else
            execl(toolPath.c_str(), toolPath.c_str(), out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The output is read into memory before its directory is removed.
    const std::vector<uint8_t> made = songtest::readFileBytes(out);
    std::filesystem::remove_all(dirTemplate);
    const std::vector<uint8_t> committed = committedSong();
    // The sizes are compared separately because a failure here prints both numbers, while the next
    // check only says that the bytes differ.
    EXPECT_EQ(made.size(), committed.size());
    EXPECT_TRUE(made == committed) << "run make_song and commit assets/music/song.xm";

    const AssetBytes embedded = findAsset("music/song.xm");
    ASSERT_NE(embedded.data, nullptr);
    EXPECT_TRUE(std::vector<uint8_t>(embedded.data, embedded.data + embedded.size) == committed);
}
