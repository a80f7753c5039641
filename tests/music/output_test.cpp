// Audio output: ring sizes, the first fill before the device starts, ticks
// across blocks, the heard position following the device, the capture
// device's frames, the WAV export, and the real-time thread on SDL's dummy
// driver and on the null device.
#include "core/assets.h"
#include "music/audio_output.h"
#include "music/mixer.h"
#include "music/playback.h"
#include "music/sequencer.h"
#include "music/wav_export.h"
#include "platform/clock/clock.h"
#include "platform/thread/thread.h"
#include "support/gl_test.h"
#include "support/xm_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// A song that sounds: two channels of a looping ramp, a note every row.
TestSong soundingSong(uint16_t bpm = 125, uint16_t speed = 6) {
    TestSong song;
    song.bpm = bpm;
    song.speed = speed;
    TestInstrument inst;
    TestSample s = rampSample(200, 150);
    s.type = 1;
    s.loopStart = 50;
    s.loopLength = 150;
    inst.samples.push_back(s);
    song.instruments.push_back(inst);
    for (int r = 0; r < 64; r += 2) {
        song.cell(0, r, 0) = {static_cast<uint8_t>(40 + r % 12), 1, 0, 0, 0};
        song.cell(0, r + 1, 1) = {static_cast<uint8_t>(52 + r % 5), 1, 0x30, 0, 0};
    }
    return song;
}

std::unique_ptr<Module> load(const TestSong& song) {
    std::vector<uint8_t> image = buildXm(song);
    return loadModule(image.data(), image.size());
}

// The block mixer's order of work, done apart from the ring and the device:
// ticks across blocks of blockFrames, converted block by block.
std::vector<int16_t> referenceRender(Module& m, int32_t rate, int32_t frames) {
    initVoices(rate);
    startSequencer(m);
    int32_t block = blockFramesFor(rate);
    std::vector<float> acc(2 * static_cast<size_t>(block));
    std::vector<int16_t> pcm(2 * static_cast<size_t>(frames));
    int32_t left = 0;
    for (int32_t at = 0; at < frames; at += block) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        int32_t done = 0;
        while (done < block) {
            if (left == 0) {
                advanceTick(m);
                left = m.samplesPerTick;
            }
            int32_t n = std::min(left, block - done);
            mixVoices(acc.data() + 2 * done, n);
            done += n;
            left -= n;
        }
        int32_t n = std::min(block, frames - at);
        convertBlock(pcm.data() + 2 * at, acc.data(), n);
    }
    return pcm;
}

struct Captured {
    std::vector<int16_t> frames;
};
void captureSink(const int16_t* frames, uint32_t count, void* user) {
    auto& c = *static_cast<Captured*>(user);
    c.frames.insert(c.frames.end(), frames, frames + 2 * count);
}

TEST(AudioOutput, RingSizes) {
    struct Row {
        int32_t rate, blockFrames, ringFrames, ramp;
    };
    const Row rows[] = {
        {44100, 884, 88400, 128},
        {22050, 444, 44400, 64},
        {48000, 960, 96000, 139},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(openAudioOutput(r.rate, AudioBackend::Null));
        AudioOutputInfo info = audioOutputInfo();
        EXPECT_EQ(info.blockFrames, r.blockFrames) << r.rate;
        EXPECT_EQ(info.ringFrames, r.ringFrames) << r.rate;
        EXPECT_EQ(info.ringFrames / info.blockFrames, 100);
        EXPECT_EQ(info.rampFrames, r.ramp) << r.rate;
        for (int v : {0, 31, 255}) {
            EXPECT_EQ(sequencer().voices[v].index, v);
            EXPECT_EQ(sequencer().voices[v].stepInteger, 1u);
        }
        closeAudioOutput();
    }
    EXPECT_FALSE(openAudioOutput(0, AudioBackend::Null));
    EXPECT_STRNE(audioOutputError(), "");
}

TEST(AudioOutput, FirstFillBeforeTheDeviceStarts) {
    std::unique_ptr<Module> m = load(soundingSong());
    std::unique_ptr<Module> twin = load(soundingSong());
    std::vector<int16_t> expected = referenceRender(*twin, 44100, 88400);

    useVirtualClock(1000);
    Captured captured;
    ASSERT_TRUE(openAudioOutput(44100, AudioBackend::Capture, captureSink, &captured));
    ASSERT_TRUE(startPlayback(m.get()));
    AudioOutputInfo info = audioOutputInfo();
    EXPECT_EQ(info.writeBlock, 0); // all 100 blocks, round to 0 again
    EXPECT_EQ(info.heardBlock, 0);
    EXPECT_TRUE(captured.frames.empty()); // nothing played yet
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), info.ring));
    // Inside block 0 the queries report the position at its end.
    advanceVirtualClock(19); // 837 frames
    audioStep();
    EXPECT_EQ(audioOutputInfo().heardBlock, 0);
    EXPECT_EQ(playingRow(), blockRow(0));
    EXPECT_EQ(playingOrder(), blockOrder(0));
    EXPECT_EQ(blockRow(0), 0); // 884 frames are less than a row of 6 x 882
    EXPECT_EQ(blockRow(99), 16); // 88400 frames: 100.2 ticks, row 16
    closeAudioOutput();
}

// A late start moves the voices through the blocks before it without mixing
// them; the ring it then fills must hold the very frames of the song played
// from its start (the fade-in aside, applied to both). The show's own song,
// so that every kind of loop, ramp and effect it uses is crossed on the way.
TEST(AudioOutput, LateStartRingHoldsTheSongsOwnFrames) {
    AssetBytes song = findAsset("music/song.xm");
    ASSERT_TRUE(song.data);
    const int32_t block = blockFramesFor(44100);
    const struct {
        uint32_t startFrame;
        const char* what;
    } starts[] = {
        {44100, "1 s, inside a block"},
        {884 * 50, "on a block's first frame"},
        {2646000, "60 s"},
        {7298550, "165.5 s, the last blocks"},
    };
    const uint32_t lastBlock = 7298550 / block;
    std::unique_ptr<Module> twin = loadModule(song.data, song.size);
    ASSERT_TRUE(twin);
    std::vector<int16_t> whole = referenceRender(*twin, 44100, (lastBlock + audioBlockCount) * block);
    const uint32_t fade = fadeInFramesFor(44100);
    for (const auto& s : starts) {
        std::unique_ptr<Module> m = loadModule(song.data, song.size);
        useVirtualClock(1000);
        Captured captured;
        ASSERT_TRUE(openAudioOutput(44100, AudioBackend::Capture, captureSink, &captured));
        ASSERT_TRUE(startPlayback(m.get(), s.startFrame));
        const uint32_t skipped = s.startFrame / block, first = s.startFrame % block;
        std::vector<int16_t> expected(whole.begin() + 2 * size_t{skipped} * block,
                                      whole.begin() + 2 * (size_t{skipped} + audioBlockCount) * block);
        fadeIn(expected.data() + 2 * size_t{first}, fade, 0, fade);
        AudioOutputInfo info = audioOutputInfo();
        size_t differ = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            differ += expected[i] != info.ring[i];
        EXPECT_EQ(differ, 0u) << s.what;
        closeAudioOutput();
    }
}

TEST(AudioOutput, TicksOf793FramesAcross884FrameBlocks) {
    // Speed 1 makes every tick a row, so the row recorded at the end of a
    // block counts the ticks begun so far.
    TestSong song;
    song.channels = 1;
    song.bpm = 139;
    song.speed = 1;
    song.patterns[0].rows = 256;
    std::unique_ptr<Module> m = load(song);
    ASSERT_TRUE(openAudioOutput(44100, AudioBackend::Capture));
    ASSERT_TRUE(startPlayback(m.get()));
    EXPECT_EQ(m->samplesPerTick, 793);
    int previous = -1;
    for (int b = 0; b < 100; ++b) {
        int ticksBegun = ((b + 1) * 884 + 792) / 793;
        EXPECT_EQ(blockRow(b), ticksBegun - 1) << b;
        int ticksThisBlock = blockRow(b) - previous;
        EXPECT_TRUE(ticksThisBlock == 1 || ticksThisBlock == 2) << b;
        previous = blockRow(b);
    }
    // The tick begun last goes on into the next block.
    int framesMixed = 100 * 884, ticks = (framesMixed + 792) / 793;
    EXPECT_EQ(m->samplesLeftInTick, ticks * 793 - framesMixed);
    closeAudioOutput();
}

TEST(AudioOutput, HeardPositionFollowsTheDevice) {
    std::unique_ptr<Module> m = load(soundingSong());
    // The null device's position rule on the virtual clock, stepped here
    // rather than by a thread: the capture device without a sink.
    useVirtualClock(500);
    ASSERT_TRUE(openAudioOutput(44100, AudioBackend::Capture));
    ASSERT_TRUE(startPlayback(m.get()));
    struct Step {
        uint32_t ms;   // clock since the start
        int32_t block; // the block the device plays
        int32_t row;   // the heard row: rows are 6 x 882 = 5292 frames
    };
    const Step steps[] = {
        {20, 0, 0},    // 882 frames
        {21, 1, 0},    // 926
        {1000, 49, 8}, // 44100, in row 8.3
        {2004, 99, 16}, // 88376
        {2005, 0, 16},  // 88420: the ring went round; block 0 holds rows 16 ... 17
        {2500, 24, 20}, // 110250 - 88400 = 21850, in row 20.8
        {4100, 4, 34},  // 180810 - 176800 = 4010, in row 34.2
    };
    uint32_t now = 0;
    for (const Step& s : steps) {
        advanceVirtualClock(s.ms - now);
        now = s.ms;
        audioStep();
        AudioOutputInfo info = audioOutputInfo();
        EXPECT_EQ(info.heardBlock, s.block) << s.ms;
        EXPECT_EQ(info.writeBlock, s.block) << s.ms;
        EXPECT_EQ(playingRow(), blockRow(s.block));
        EXPECT_EQ(playingRow(), s.row) << s.ms;
        EXPECT_EQ(playingOrder(), blockOrder(s.block));
    }
    closeAudioOutput();
}

TEST(AudioOutput, CaptureHandsEveryPlayedFrameInOrder) {
    std::unique_ptr<Module> m = load(soundingSong(139, 3));
    std::unique_ptr<Module> twin = load(soundingSong(139, 3));
    const int32_t frames = 5 * 44100 + 17;
    std::vector<int16_t> expected = referenceRender(*twin, 44100, frames);

    std::string path = artefactPath("music-capture.wav");
    std::string message;
    ASSERT_TRUE(exportWav(path.c_str(), m.get(), 44100, static_cast<uint32_t>(frames), message)) << message;
    std::vector<uint8_t> wav = readFileBytes(path);
    ASSERT_EQ(wav.size(), 44u + 4u * frames);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(wav[22], 2);                           // channels
    EXPECT_EQ(wav[24] | wav[25] << 8, 44100 & 0xFFFF); // rate
    EXPECT_EQ(wav[34], 16);                          // bits
    size_t mismatches = 0, loud = 0;
    for (int32_t i = 0; i < 2 * frames; ++i) {
        int16_t v = static_cast<int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
        mismatches += v != expected[static_cast<size_t>(i)];
        loud += std::abs(v) > 1000;
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(loud, static_cast<size_t>(frames) / 4); // it is not silence
}

TEST(AudioOutput, ExportRefusesAnUnwritablePath) {
    std::string message;
    EXPECT_FALSE(exportWav("/nonexistent-dir/song.wav", nullptr, 44100, 1000, message));
    EXPECT_NE(message.find("/nonexistent-dir/song.wav"), std::string::npos);
    // A directory that cannot be replaced by a file: written, then refused at the rename.
    std::string dir = artefactPath("music-export-dir");
    std::filesystem::create_directories(dir + "/inside");
    message.clear();
    EXPECT_FALSE(exportWav(dir.c_str(), nullptr, 44100, 1000, message));
    EXPECT_FALSE(message.empty());
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(dir).parent_path()))
        EXPECT_EQ(e.path().filename().string().find("music-export-dir.part"), std::string::npos) << e.path();
}

// A start in the middle of the song: the device starts at the very frame
// asked for (inside a block or on a block's edge), the sound from there on is
// the song's own, and its first 5 ms fade in, each sample truncated towards
// zero so that none grows; a start at 0 has no fade.
TEST(AudioOutput, StartsAtTheExactFrameAndFadesIn) {
    const uint32_t fade = fadeInFramesFor(44100);
    EXPECT_EQ(fade, 220u);
    const int32_t heard = 3000; // frames compared after the start
    for (uint32_t startFrame : {0u, 884u * 5, 884u * 3 + 100, 12345u, 884u * 99 + 883}) {
        std::unique_ptr<Module> m = load(soundingSong());
        std::unique_ptr<Module> twin = load(soundingSong());
        std::vector<int16_t> song = referenceRender(*twin, 44100, static_cast<int32_t>(startFrame) + heard);
        useVirtualClock(0);
        Captured captured;
        ASSERT_TRUE(openAudioOutput(44100, AudioBackend::Capture, captureSink, &captured));
        ASSERT_TRUE(startPlayback(m.get(), startFrame));
        EXPECT_EQ(audioOutputInfo().startFrame, startFrame);
        EXPECT_EQ(audioDevicePosition(), startFrame % 884); // inside block 0
        setCaptureAudioPosition(static_cast<uint64_t>(heard));
        audioStep();
        ASSERT_EQ(captured.frames.size(), 2u * heard) << startFrame;
        int loud = 0;
        for (int32_t i = 0; i < heard; ++i)
            for (int c = 0; c < 2; ++c) {
                int want = song[2 * (startFrame + i) + c];
                int got = captured.frames[2 * i + c];
                if (startFrame > 0 && static_cast<uint32_t>(i) < fade) {
                    ASSERT_EQ(got, want * (i + 1) / static_cast<int>(fade + 1)) << startFrame << " frame " << i;
                    ASSERT_LE(std::abs(got), std::abs(want));
                    loud = std::max(loud, std::abs(want));
                } else {
                    ASSERT_EQ(got, want) << startFrame << " frame " << i;
                }
            }
        if (startFrame > 0) {
            EXPECT_GT(loud, 100) << "the fade must have sound to soften at " << startFrame;
        }
        closeAudioOutput();
    }
}

TEST(AudioOutput, SilenceWithoutAModule) {
    useVirtualClock(0);
    ASSERT_TRUE(openAudioOutput(44100, AudioBackend::Capture));
    ASSERT_TRUE(startPlayback(nullptr));
    advanceVirtualClock(3000);
    audioStep();
    EXPECT_EQ(playingRow(), 0);
    EXPECT_EQ(playingOrder(), 0);
    AudioOutputInfo info = audioOutputInfo();
    for (int i = 0; i < 2 * info.ringFrames; ++i)
        ASSERT_EQ(info.ring[i], 0);
    closeAudioOutput();
}

// The real-time thread over SDL's dummy driver (ctest sets SDL_AUDIODRIVER)
// and over the null device on the real clock: the heard block moves on by
// itself, and the orderly stop ends the thread.
TEST(AudioOutput, RealTimeThread) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::unique_ptr<Module> m = load(soundingSong());
    for (AudioBackend backend : {AudioBackend::System, AudioBackend::Null}) {
        if (backend == AudioBackend::System && !(driver && std::string(driver) == "dummy"))
            continue;
        // The null device follows the clock; here the virtual one, moved by
        // this thread while the audio thread polls it.
        useVirtualClock(0);
        ASSERT_TRUE(openAudioOutput(44100, backend)) << audioOutputError();
        ASSERT_TRUE(startPlayback(m.get()));
        int heard = 0;
        for (int i = 0; i < 200 && heard < 5; ++i) {
            advanceVirtualClock(5);
            sleepMs(5);
            heard = audioOutputInfo().heardBlock;
            (void)playingRow();
            (void)playingOrder();
        }
        EXPECT_GE(heard, 5);
        closeAudioOutput();
    }
}

// SDL's dummy driver reports no latency and plays through no server: the
// first frame is heard one 4096-frame period after the callback first took
// it, and the heard position then follows the clock.
TEST(AudioOutput, WithoutAReportedLatencyTheFirstFrameIsHeardABufferLater) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!(driver && std::string(driver) == "dummy"))
        GTEST_SKIP() << "needs SDL's dummy audio driver";
    useRealClock(); // earlier tests in this process may have left the virtual one on
    std::unique_ptr<Module> m = load(soundingSong());
    ASSERT_TRUE(openAudioOutput(44100, AudioBackend::System)) << audioOutputError();
    const uint32_t before = clockMs();
    ASSERT_TRUE(startPlayback(m.get(), 44100));
    const uint32_t heard = firstSoundHeardMs(2000);
    EXPECT_EQ(audioOutputInfo().latencyFrames, 4096u);
    EXPECT_GE(static_cast<int32_t>(heard - before), 92);
    EXPECT_LT(static_cast<int32_t>(heard - before), 2000);
    while (static_cast<int32_t>(clockMs() - heard) < 300)
        sleepMs(5);
    // 300 ms or more after the first frame was heard: the clock's frames
    // since then on from the start frame, or fewer where the device was slow
    // to take them. The clock is read after the position too, so that a
    // test thread kept off the processor here (a busy machine) widens the
    // window instead of failing the test.
    const uint64_t position = audioDevicePosition();
    const uint32_t readAt = clockMs();
    EXPECT_GE(position, 44100u % 884 + 8000);
    EXPECT_LE(position, 44100u % 884 + uint64_t{readAt - heard} * 441 / 10 + 441);
    closeAudioOutput();
}

// A main thread that stalls for 1.5 s (a slow frame) stops nothing: the
// audio thread keeps re-mixing each block the device leaves, on the real
// clock, so the ring never plays a block twice.
TEST(AudioOutput, SoundGoesOnWhileTheMainThreadStalls) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!(driver && std::string(driver) == "dummy"))
        GTEST_SKIP() << "needs SDL's dummy audio driver";
    useRealClock(); // earlier tests in this process may have left the virtual one on
    std::unique_ptr<Module> m = load(soundingSong());
    ASSERT_TRUE(openAudioOutput(44100, AudioBackend::System)) << audioOutputError();
    ASSERT_TRUE(startPlayback(m.get()));
    uint64_t before = audioDevicePosition();
    sleepMs(1500); // the stall: nothing on this thread touches the music
    AudioOutputInfo info = audioOutputInfo();
    uint64_t played = audioDevicePosition() - before;
    // About 66150 frames played; every block the device finished was mixed
    // again, so the next block to mix is the one being heard.
    EXPECT_GT(played, 44100u);
    int lag = (info.heardBlock - info.writeBlock + audioBlockCount) % audioBlockCount;
    EXPECT_LE(lag, 1) << "heard " << info.heardBlock << " write " << info.writeBlock;
    closeAudioOutput();
}

TEST(AudioOutput, MissingSoundSystemFailsWithAReason) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(openAudioOutput(44100, AudioBackend::System));
    EXPECT_NE(std::string(audioOutputError()).find("sound device"), std::string::npos) << audioOutputError();
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace

namespace {
// A real song through the whole path, kept as an artefact to listen to: it
// sounds (a healthy share of loud frames) and does not sit at the clamp.
TEST(AudioOutput, RealSongRendersToAWav) {
    for (const char* name : {"rhino sting.xm", "roadblas.xm"}) {
        const std::string module = sharedXmDir() + "/songs/" + name;
        std::vector<uint8_t> bytes = readFileBytes(module);
        if (bytes.empty())
            GTEST_SKIP() << noSharedModule(module);
        SCOPED_TRACE(name);
        std::unique_ptr<Module> m = loadModule(bytes.data(), bytes.size());
        ASSERT_TRUE(m);
        std::string path = artefactPath(std::string("music-") + name + ".wav");
        std::string message;
        const uint32_t frames = 30 * 44100;
        ASSERT_TRUE(exportWav(path.c_str(), m.get(), 44100, frames, message)) << message;
        std::vector<uint8_t> wav = readFileBytes(path);
        ASSERT_EQ(wav.size(), 44u + 4u * frames);
        size_t loud = 0, clamped = 0;
        for (size_t i = 44; i + 1 < wav.size(); i += 2) {
            int v = static_cast<int16_t>(wav[i] | wav[i + 1] << 8);
            loud += std::abs(v) > 500;
            clamped += v == 32727 || v == -32728;
        }
        EXPECT_GT(loud, frames / 2);
        EXPECT_LT(clamped, frames / 1000);
    }
}
} // namespace
