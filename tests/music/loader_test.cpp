// The module loader: the format's rules on tiny hand-made images, the
// refusals of damaged ones, and every real module of the shared folder.
#include "music/module.h"
#include "support/xm_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

// A song header of the given channels and one stored pattern whose packed
// bytes are given as they are; no instruments.
std::vector<uint8_t> imageWithPattern(int channels, int rows, const std::vector<uint8_t>& packed,
                                      std::vector<uint8_t> orders = {0}, int storedPatterns = 1) {
    // With the pattern list emptied, buildXm leaves the 336 bytes of song header and order table,
    // and the patterns are appended by hand. Each one gets the same rows and bytes, and nothing
    // here checks that the two fit, which the refusal cases rely on.
    TestSong song;
    song.channels = channels;
    song.orders = orders;
    song.patterns.clear();
    std::vector<uint8_t> image = buildXm(song);
    // Byte 70 is the low byte of the pattern count, so storedPatterns must stay below 256.
    image[70] = static_cast<uint8_t>(storedPatterns);
    for (int p = 0; p < storedPatterns; ++p) {
        // Nine header bytes: the header's own length (4), packing type 0 (1), rows (2) and packed
        // size (2). The offsets 336 + 5 and 336 + 7 in the cases below count on this layout.
        put32(image, 9);
        image.push_back(0);
        put16(image, static_cast<uint32_t>(rows));
        put16(image, static_cast<uint32_t>(packed.size()));
        image.insert(image.end(), packed.begin(), packed.end());
    }
    return image;
}

// One instrument of one sample with the given header fields and data bytes.
std::vector<uint8_t> imageWithSample(uint32_t byteLength, uint32_t loopStart, uint32_t loopLength, uint8_t type,
                                     const std::vector<uint8_t>& data) {
    // rampSample(0) stores no data, so the 40 byte sample header ends the image and can be found
    // from the back. byteLength is not tied to data.size(), so a case can declare 100 bytes and
    // store 99.
    TestSong song;
    TestInstrument inst;
    inst.samples.push_back(rampSample(0));
    song.instruments.push_back(inst);
    std::vector<uint8_t> image = buildXm(song);
    size_t header = image.size() - 40;
    // Writes little-endian: 0x12C becomes 2C 01 00 00.
    auto set32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    set32(header, byteLength);
    set32(header + 4, loopStart);
    set32(header + 8, loopLength);
    // In the type byte the two low bits select the loop and 16 marks 16-bit data.
    image[header + 14] = type;
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

using Check = std::function<void(const Module&)>;

// One image with its expected outcome; the name goes into the failure trace.
struct LoaderCase {
    const char* name;
    std::vector<uint8_t> image;
    Check check; // null: the image must be refused
};

// Cells lie row after row: with 2 channels, row 1 channel 0 is index 1 * 2 + 0 = 2. The indexes
// are not checked.
const PatternCell& cellOf(const Module& m, int pattern, int row, int channel) {
    return m.patterns[static_cast<size_t>(pattern)].cells[static_cast<size_t>(row * m.channelCount + channel)];
}

// Builds all images up front, the accepted ones first and the refusals after them. The fixed
// offsets are sums of the format's parts: 336 for the song header with its order table, 9 for a
// pattern header, 263 for an instrument header and 40 for a sample header.
std::vector<LoaderCase> loaderCases() {
    std::vector<LoaderCase> cases;
    // 0x80 is a whole cell without fields, so a pattern of 64 rows takes one byte per cell, 128
    // for 2 channels.
    auto empty64 = [](int channels) { return std::vector<uint8_t>(static_cast<size_t>(64 * channels), 0x80); };

    {
        // 0x80: nothing; 0x81: a note only; then an unpacked note 0 that still reads four bytes.
        std::vector<uint8_t> packed = {0x80, 0x81, 49, 0, 5, 0x20, 0x0A, 0x30};
        // The bytes above make three cells: row 0 channel 0, row 0 channel 1 and row 1 channel 0.
        // The other 125 of 128 must be filled, since a pattern whose packed bytes run out is
        // refused.
        std::vector<uint8_t> rest(static_cast<size_t>(64 * 2 - 3), 0x80);
        packed.insert(packed.end(), rest.begin(), rest.end());
        cases.push_back({"packed and unpacked cells", imageWithPattern(2, 64, packed), [](const Module& m) {
                             EXPECT_EQ(cellOf(m, 0, 0, 0).note, 0);
                             EXPECT_EQ(cellOf(m, 0, 0, 0).instrument, 0);
                             const PatternCell& n = cellOf(m, 0, 0, 1);
                             EXPECT_EQ(n.note, 49);
                             EXPECT_EQ(n.instrument + n.volume + n.effect + n.param, 0);
                             const PatternCell& u = cellOf(m, 0, 1, 0);
                             EXPECT_EQ(u.note, 0);
                             EXPECT_EQ(u.instrument, 5);
                             EXPECT_EQ(u.volume, 0x20);
                             EXPECT_EQ(u.effect, 0x0A);
                             EXPECT_EQ(u.param, 0x30);
                         }});
    }
    {
        // Note 97 is key off; instruments 129 ... 255 are none, 128 stays.
        std::vector<uint8_t> packed = {0x83, 97, 129, 0x82, 255, 0x82, 128};
        // Three rows are spelled out: 0x83 carries note and instrument, 0x82 an instrument only.
        // The remaining 61 are empty.
        std::vector<uint8_t> rest(61, 0x80);
        packed.insert(packed.end(), rest.begin(), rest.end());
        cases.push_back({"key off and instrument clamp", imageWithPattern(1, 64, packed), [](const Module& m) {
                             EXPECT_EQ(cellOf(m, 0, 0, 0).note, 255);
                             EXPECT_EQ(cellOf(m, 0, 0, 0).instrument, 0);
                             EXPECT_EQ(cellOf(m, 0, 1, 0).instrument, 0);
                             EXPECT_EQ(cellOf(m, 0, 2, 0).instrument, 128);
                         }});
    }
    {
        // Two stored patterns: the first with packed size 0 consumes no bytes,
        // so the second's header follows its header directly.
        TestSong song;
        // With one channel, 64 empty rows pack to exactly 64 bytes, the number erased below.
        song.channels = 1;
        song.orders = {0, 1};
        song.patterns = {TestPattern{}, TestPattern{}};
        song.cell(1, 3, 0).note = 13;
        std::vector<uint8_t> image = buildXm(song);
        // Turn pattern 0 into 64 rows with packed size 0: drop its 64 bytes.
        image[336 + 7] = 0;
        // The size field and the data must go together, or the loader would look for pattern 1 in
        // the wrong place. Its header moves from 409 to 345, and note 13 in row 3 proves that it
        // was found there.
        image[336 + 8] = 0;
        image.erase(image.begin() + 336 + 9, image.begin() + 336 + 9 + 64);
        cases.push_back({"packed size 0", image, [](const Module& m) {
                             ASSERT_EQ(m.patterns.size(), 2u);
                             EXPECT_EQ(m.patterns[0].rows, 64);
                             for (const PatternCell& c : m.patterns[0].cells)
                                 EXPECT_EQ(c.note, 0);
                             EXPECT_EQ(cellOf(m, 1, 3, 0).note, 13);
                         }});
    }
    // The highest order, 3, makes four patterns referenced though one is stored, so slots 1 to 3
    // become empty patterns of 64 rows x 2 channels = 128 cells. They do not take over the stored
    // pattern's 16 rows. Those rows use 32 of the 128 packed bytes, and the surplus is no ground
    // for refusal.
    cases.push_back({"order beyond the stored patterns", imageWithPattern(2, 16, empty64(2), {0, 3, 1}),
                     [](const Module& m) {
                         EXPECT_EQ(m.referencedPatternCount, 4);
                         ASSERT_EQ(m.patternSlotCount, 4);
                         for (int p = 1; p < 4; ++p) {
                             EXPECT_EQ(m.patterns[static_cast<size_t>(p)].rows, 64);
                             EXPECT_EQ(m.patterns[static_cast<size_t>(p)].cells.size(), 128u);
                         }
                     }});
    // Three stored against two referenced: the slot count is the larger of the two. With the
    // orders 1, 0 the highest entry counts, not the last one.
    cases.push_back({"no order beyond: no extra slots", imageWithPattern(2, 64, empty64(2), {1, 0}, 3),
                     [](const Module& m) {
                         EXPECT_EQ(m.referencedPatternCount, 2);
                         EXPECT_EQ(m.patternSlotCount, 3);
                     }});
    {
        // 2000 bytes at two bytes a frame are 1000 frames. The data holds 8 frames more than the
        // length, and without a loop the loop fields span the whole sample.
        std::vector<uint8_t> data(2000, 0);
        cases.push_back({"16-bit length in frames", imageWithSample(2000, 0, 0, 16, data), [](const Module& m) {
                             const Sample& s = *m.instruments[0].samples[0];
                             EXPECT_EQ(s.length, 1000u);
                             EXPECT_EQ(s.loopType, 1);
                             EXPECT_EQ(s.loopLength, 1000u);
                             EXPECT_EQ(s.data.size(), 1008u);
                             EXPECT_EQ(s.bits, 16);
                         }});
    }
    // The stored bytes are differences: 1, 1, 1 add up to 1, 2, 3, and each sum is scaled by 256
    // to 16 bits. The spare frames after the end must be 0.
    cases.push_back({"8-bit deltas", imageWithSample(3, 0, 0, 0, {1, 1, 1}), [](const Module& m) {
                         const Sample& s = *m.instruments[0].samples[0];
                         ASSERT_EQ(s.length, 3u);
                         EXPECT_EQ(s.data[0], 256);
                         EXPECT_EQ(s.data[1], 512);
                         EXPECT_EQ(s.data[2], 768);
                         for (size_t i = 3; i < s.data.size(); ++i)
                             EXPECT_EQ(s.data[i], 0);
                     }});
    // The little-endian deltas are 32767, 1, 1. The running sum has to wrap in 16 bits, so 32767 +
    // 1 gives -32768 and is not held at 32767.
    cases.push_back({"16-bit deltas wrap", imageWithSample(6, 0, 0, 16, {0xFF, 0x7F, 0x01, 0x00, 0x01, 0x00}),
                     [](const Module& m) {
                         const Sample& s = *m.instruments[0].samples[0];
                         EXPECT_EQ(s.data[0], 32767);
                         EXPECT_EQ(s.data[1], -32768);
                         EXPECT_EQ(s.data[2], -32767);
                     }});
    // The loop covers frames 2 to 5, so the extra frame is index 6. The sums run 10, 11, ... 17,
    // so frame 6 would decode to 16 * 256; being equal to frame 5, 15 * 256, proves that it was
    // overwritten.
    cases.push_back({"both loop bits: ping-pong, extra frame = last loop frame",
                     imageWithSample(8, 2, 4, 3, {10, 1, 1, 1, 1, 1, 1, 1}), [](const Module& m) {
                         const Sample& s = *m.instruments[0].samples[0];
                         EXPECT_EQ(s.loopType, 4);
                         EXPECT_EQ(s.loopStart, 2u);
                         EXPECT_EQ(s.loopLength, 4u);
                         EXPECT_EQ(s.data[6], s.data[5]);
                     }});
    // Same data and loop, but frame 6 must now equal frame 2, 12 * 256 = 3072, so that
    // interpolation after frame 5 leads into the loop start.
    cases.push_back({"forward loop: extra frame = loop start frame",
                     imageWithSample(8, 2, 4, 1, {10, 1, 1, 1, 1, 1, 1, 1}), [](const Module& m) {
                         const Sample& s = *m.instruments[0].samples[0];
                         EXPECT_EQ(s.loopType, 2);
                         EXPECT_EQ(s.data[6], s.data[2]);
                     }});
    // The loop bit is set but the length is 0, so the start of 2 is dropped as well and the fields
    // span all 8 frames.
    cases.push_back({"loop length 0 is no loop", imageWithSample(8, 2, 0, 1, std::vector<uint8_t>(8, 1)),
                     [](const Module& m) {
                         const Sample& s = *m.instruments[0].samples[0];
                         EXPECT_EQ(s.loopType, 1);
                         EXPECT_EQ(s.loopStart, 0u);
                         EXPECT_EQ(s.loopLength, 8u);
                     }});
    // 4 + 100 runs over the 8 frames, so the length is cut to 8 - 4 = 4. The extra frame then
    // falls on index 8, the first spare frame, which is why the data has to be longer than the
    // sample.
    cases.push_back({"loop past the end ends with the sample",
                     imageWithSample(8, 4, 100, 1, std::vector<uint8_t>(8, 1)), [](const Module& m) {
                         const Sample& s = *m.instruments[0].samples[0];
                         EXPECT_EQ(s.loopType, 2);
                         EXPECT_EQ(s.loopStart, 4u);
                         EXPECT_EQ(s.loopLength, 4u);
                         EXPECT_EQ(s.data[8], s.data[4]);
                     }});
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, so the start has to be judged by itself and not
    // only through the sum.
    cases.push_back({"loop starting past the end is no loop",
                     imageWithSample(8, 0xFFFFFFF0u, 0x20, 2, std::vector<uint8_t>(8, 1)), [](const Module& m) {
                         const Sample& s = *m.instruments[0].samples[0];
                         EXPECT_EQ(s.loopType, 1);
                         EXPECT_EQ(s.loopStart + s.loopLength, s.length);
                     }});
    {
        // Instrument header 300 bytes: 37 extra bytes before the sample headers.
        TestSong song;
        // The sample checks prove that the loader steps by the declared header size: with a fixed
        // 263 it would take the 0xEE filler for a sample header. The fadeout is kept doubled, 1000
        // as 2000, and a slot without a sample points to the shared emptySample.
        TestInstrument inst;
        TestSample smp = rampSample(4);
        smp.volume = 33;
        inst.samples.push_back(smp);
        inst.fadeout = 1000;
        inst.volume.points = {{0, 64}};
        inst.volume.type = 1;
        inst.panning.points = {{0, 32}, {5, 70}};
        inst.panning.type = 1;
        song.instruments.push_back(inst);
        std::vector<uint8_t> image = buildXm(song);
        // The default pattern is 9 header bytes and 128 cell bytes, so the first instrument starts
        // at 473.
        size_t base = 336 + 9 + 128;
        image[base] = 44; // 300 = 0x12C
        image[base + 1] = 1;
        // The filler goes after the regular 263 bytes, so the fields before it keep their offsets
        // and 263 + 37 matches the declared 300.
        image.insert(image.begin() + static_cast<long>(base + 263), 37, 0xEE);
        cases.push_back({"long instrument header, fadeout, envelopes", image, [](const Module& m) {
                             const Instrument& i = m.instruments[0];
                             EXPECT_EQ(i.samples[0]->volume, 33);
                             EXPECT_EQ(i.samples[0]->length, 4u);
                             EXPECT_EQ(i.samples[0]->data[3], 300);
                             EXPECT_EQ(i.fadeout, 2000);
                             EXPECT_EQ(i.volumeType, 0); // fewer than 2 points: off
                             EXPECT_EQ(i.panningType, 1);
                             EXPECT_EQ(i.panningEnvelope[1].value, 64); // 70 is held at 64
                             EXPECT_EQ(i.samples[1], &emptySample);
                         }});
    }
    {
        TestSong song;
        // Two orders make 0 and 1 the valid positions, so a restart at 2 is the first one out of
        // range.
        song.orders = {0, 0};
        song.restart = 2;
        cases.push_back({"restart beyond the song starts over", buildXm(song),
                         [](const Module& m) { EXPECT_EQ(m.restartPosition, 0); }});
    }
    {
        // Saved short: declares three instruments, stores one.
        TestSong song;
        TestInstrument inst;
        inst.samples.push_back(rampSample(10));
        song.instruments = {inst};
        std::vector<uint8_t> image = buildXm(song);
        // Byte 72 is the low byte of the instrument count. The two instruments without bytes must
        // still exist, with no samples of their own.
        image[72] = 3;
        cases.push_back({"image ends where an instrument would begin", image, [](const Module& m) {
                             ASSERT_EQ(m.instrumentCount, 3);
                             EXPECT_EQ(m.instruments[0].sampleCount, 1);
                             EXPECT_EQ(m.instruments[2].sampleCount, 0);
                             EXPECT_EQ(m.instruments[2].samples[0], &emptySample);
                         }});
    }

    // Refusals.
    {
        // Without instruments the image ends with the last packed byte of its pattern, so dropping
        // one byte cuts the pattern. Each case changes its own copy and leaves image whole for the
        // next.
        TestSong song;
        std::vector<uint8_t> image = buildXm(song);
        cases.push_back({"header cut", std::vector<uint8_t>(image.begin(), image.begin() + 79), nullptr});
        cases.push_back({"order table cut", std::vector<uint8_t>(image.begin(), image.begin() + 200), nullptr});
        cases.push_back({"pattern cut", std::vector<uint8_t>(image.begin(), image.end() - 1), nullptr});
        std::vector<uint8_t> noChannels = image;
        noChannels[68] = 0;
        cases.push_back({"0 channels", noChannels, nullptr});
        std::vector<uint8_t> many = image;
        many[68] = 33;
        cases.push_back({"33 channels", many, nullptr});
        // The song length at 64 is little-endian, 1 * 256 + 1, one more than the 256 entries of
        // the order table.
        std::vector<uint8_t> longSong = image;
        longSong[65] = 1; // 257 orders
        longSong[64] = 1;
        cases.push_back({"song length 257", longSong, nullptr});
        std::vector<uint8_t> hugeHeader = image;
        // Top byte of the header size at 60 to 63, which puts the header's end nearly 2 GiB past
        // the image.
        hugeHeader[63] = 0x7F;
        cases.push_back({"header size past the image", hugeHeader, nullptr});
        std::vector<uint8_t> noRows = image;
        // Both bytes of the row count are cleared.
        noRows[336 + 5] = 0;
        noRows[336 + 6] = 0;
        cases.push_back({"pattern of 0 rows", noRows, nullptr});
    }
    {
        std::vector<uint8_t> packed(100, 0x80); // 64 rows x 2 channels need 128
        cases.push_back({"cells run past the packed size", imageWithPattern(2, 64, packed), nullptr});
        // 0x10 lacks the 0x80 bit, so it is itself the note and four more bytes must follow; the
        // packed size leaves two.
        cases.push_back({"unpacked cell cut by the packed size", imageWithPattern(1, 1, {0x10, 1, 2}), nullptr});
    }
    cases.push_back({"sample data cut", imageWithSample(100, 0, 0, 0, std::vector<uint8_t>(99, 1)), nullptr});
    // Added to a 32-bit read position, this length would wrap round to a small offset, so it has
    // to be held against the bytes that are left.
    cases.push_back({"sample length near 4 GiB", imageWithSample(0xFFFFFFFFu, 0, 0, 16, {1, 2, 3}), nullptr});
    {
        TestSong song;
        TestInstrument inst;
        inst.samples.push_back(rampSample(4));
        song.instruments.push_back(inst);
        std::vector<uint8_t> image = buildXm(song);
        size_t base = 336 + 9 + 128;
        // The sample count sits 27 bytes into the instrument header; its low byte is changed here.
        std::vector<uint8_t> seventeen = image;
        seventeen[base + 27] = 17;
        cases.push_back({"17 samples", seventeen, nullptr});
        // 100 of the 263 header bytes remain. Unlike the songs saved short, which load, this
        // instrument has already declared a sample.
        std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<long>(base + 100));
        cases.push_back({"instrument header with samples cut", cut, nullptr});
        std::vector<uint8_t> tiny = image;
        // A size of 4 covers just the size field itself, so the sample count would lie outside the
        // header.
        tiny[base] = 4;
        tiny[base + 1] = 0;
        cases.push_back({"instrument header size 4", tiny, nullptr});
        // Keeps the whole instrument header and then 20 of the 40 bytes of the sample header.
        std::vector<uint8_t> headers(image.begin(), image.begin() + static_cast<long>(base + 263 + 20));
        cases.push_back({"sample header cut", headers, nullptr});
    }
    // For an empty vector data() may be null, so the size must be checked before the first read.
    cases.push_back({"no image", {}, nullptr});
    return cases;
}

// An accepted image must leave reason null, and a refused one must set it to a text of more than
// 10 characters. A failed ASSERT in this body ends the test, so the cases after it do not run.
TEST(ModuleLoader, HandMadeImages) {
    for (const LoaderCase& c : loaderCases()) {
        SCOPED_TRACE(c.name);
        const char* reason = nullptr;
        std::unique_ptr<Module> m = loadModule(c.image.data(), c.image.size(), &reason);
        if (c.check) {
            ASSERT_TRUE(m) << (reason ? reason : "");
            EXPECT_EQ(reason, nullptr);
            c.check(*m);
        } else {
            EXPECT_FALSE(m);
            ASSERT_NE(reason, nullptr);
            EXPECT_GT(std::strlen(reason), 10u);
        }
    }
}

// Every prefix of a small real-looking image: either a module or a reason,
// never a read past the end (the sanitizer build watches).
TEST(ModuleLoader, EveryTruncationIsSafe) {
    // Two instruments with two samples each, one of them looped and one 8-bit, put cuts into the
    // song header, order table, cells, instrument and sample headers and sample data.
    TestSong song;
    song.channels = 3;
    TestInstrument inst;
    TestSample a = rampSample(40);
    a.type = 1;
    a.loopStart = 10;
    a.loopLength = 20;
    TestSample b = rampSample(30);
    b.sixteenBit = false;
    inst.samples = {a, b};
    song.instruments = {inst, inst};
    song.cell(0, 0, 0) = {49, 1, 0x40, 0x0A, 0x12};
    std::vector<uint8_t> image = buildXm(song);
    int loaded = 0;
    for (size_t n = 0; n < image.size(); ++n) {
        // The prefix is a copy of its own, so a read past the cut leaves the allocation; within
        // the full image the same read would go unnoticed.
        std::vector<uint8_t> prefix(image.begin(), image.begin() + static_cast<long>(n));
        const char* reason = nullptr;
        std::unique_ptr<Module> m = loadModule(prefix.data(), prefix.size(), &reason);
        EXPECT_TRUE(m || reason) << n;
        loaded += m ? 1 : 0;
    }
    // Only the cuts within the first 29 bytes of an instrument load (songs
    // saved short); the instruments from the cut on are empty.
    EXPECT_EQ(loaded, 2 * 29);
    // The loop stops one byte short of the end, so the whole image is tried here, this time
    // without asking for a reason.
    EXPECT_TRUE(loadModule(image.data(), image.size()));
}

// The real modules: the well-formed ones load, the damaged ones are refused
// with a reason; none reads outside its image.
TEST(ModuleLoader, SharedModules) {
    namespace fs = std::filesystem;
    // The folder is optional: where it is missing the test is skipped, not failed.
    fs::path dir = sharedXmDir();
    if (!fs::exists(dir))
        GTEST_SKIP() << noSharedModule(dir.string());
    // Refused for a reason of their own: damaged or not XM at all.
    const std::vector<std::string> refused = {
        "load_xm_invalid_pattern_length.xm", "load_xm_orders_mismatch.xm", "format_xm_pattrunc.xm",
        "ice21_ambiguous.xm",               "load_xm_zero_samples.xm", "load_xm_invalid_instsize.xm",
    };
    int files = 0;
    for (const char* sub : {"tests", "songs", "odd"}) {
        for (const auto& entry : fs::directory_iterator(dir / sub)) {
            std::vector<uint8_t> bytes = readFileBytes(entry.path().string());
            std::string name = entry.path().filename().string();
            const char* reason = nullptr;
            std::unique_ptr<Module> m = loadModule(bytes.data(), bytes.size(), &reason);
            // Matched by file name alone, whichever of the three folders holds the file.
            bool shouldRefuse = std::find(refused.begin(), refused.end(), name) != refused.end();
            if (shouldRefuse) {
                EXPECT_FALSE(m) << name;
                EXPECT_NE(reason, nullptr) << name;
            } else {
                EXPECT_TRUE(m) << name << ": " << (reason ? reason : "");
            }
            ++files;
        }
    }
    // Without this floor, empty folders would let the test pass with nothing loaded.
    EXPECT_GT(files, 100);
}

TEST(ModuleLoader, AmigaTableSongLoads) {
    const std::string path = sharedXmDir() + "/songs/roadblas.xm";
    std::vector<uint8_t> bytes = readFileBytes(path);
    if (bytes.empty())
        GTEST_SKIP() << noSharedModule(path);
    std::unique_ptr<Module> m = loadModule(bytes.data(), bytes.size());
    ASSERT_TRUE(m);
    // Bit 0 of the flags is clear for the Amiga period table and set for linear periods.
    EXPECT_EQ(m->moduleFlags & 1, 0);
    EXPECT_EQ(m->channelCount, 4);
    EXPECT_EQ(m->songLength, 41);
}

} // namespace

#include "music/mixer.h"
#include "music/sequencer.h"

#include <random>

namespace {
// Damaged copies of a real module: random bytes changed. Each either is
// refused or loads and then plays a second of sound without a read or write
// outside its buffers (the sanitizer build watches).
TEST(ModuleLoader, DamagedModulesLoadOrFailAndPlaySafely) {
    const std::string path = sharedXmDir() + "/songs/rhino sting.xm";
    std::vector<uint8_t> original = readFileBytes(path);
    if (original.empty())
        GTEST_SKIP() << noSharedModule(path);
    // The seed is fixed and mt19937 gives the same sequence everywhere, so a failing round can be
    // repeated.
    std::mt19937 random(2024);
    std::vector<float> acc(2 * 884);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> bytes = original;
        int changes = 1 + static_cast<int>(random() % 12);
        for (int c = 0; c < changes; ++c) {
            // Mostly the headers, where a changed byte matters most.
            size_t at = random() % 2 ? random() % 400 : random() % bytes.size();
            bytes[at] = static_cast<uint8_t>(random());
        }
        // Every tenth round also loses its tail; the new size may be 0.
        if (round % 10 == 0)
            bytes.resize(random() % bytes.size());
        const char* reason = nullptr;
        std::unique_ptr<Module> m = loadModule(bytes.data(), bytes.size(), &reason);
        ASSERT_TRUE(m || reason);
        if (!m)
            continue;
        ++loaded;
        // Voices may still point at samples of an earlier round's module, which is destroyed by
        // now, so they are reset before the new song starts.
        initVoices(44100);
        startSequencer(*m);
        int32_t left = 0;
        // 50 blocks of 884 frames are 44200 frames, just over a second at 44100. The sound itself
        // is not compared.
        for (int block = 0; block < 50; ++block) {
            int32_t done = 0;
            while (done < 884) {
                // Ticks and blocks do not line up, so left carries over. With 882 frames a tick,
                // the first block mixes 882 and then 2 of the next tick, leaving 880 for the
                // second block. The loop ends only if advanceTick leaves samplesPerTick above 0,
                // whatever tempo the damage produced.
                if (left == 0) {
                    advanceTick(*m);
                    left = m->samplesPerTick;
                }
                int32_t n = std::min(left, 884 - done);
                mixVoices(acc.data() + 2 * done, n);
                done += n;
                left -= n;
            }
        }
    }
    // Refusals alone would satisfy the loop, so this makes sure that playback was exercised too.
    EXPECT_GT(loaded, 100);
    // The last module is gone, so the shared voices must not keep pointers into it for later
    // tests.
    initVoices(44100);
}
} // namespace
