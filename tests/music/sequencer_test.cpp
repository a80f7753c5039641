// The sequencer, tick by tick, on tiny songs: periods and steps of notes,
// effects and the volume column, envelopes, key off and fade-out, the
// partner-voice note start, tempo and the song's end.
#include "music/sequencer.h"
#include "support/xm_builder.h"

#include <gtest/gtest.h>

namespace {

// One channel (or more), one instrument of a 1000-frame sample.
TestSong oneInstrumentSong(int channels = 1) {
    TestSong song;
    song.channels = channels;
    TestInstrument inst;
    TestSample s = rampSample(1000, 30);
    s.volume = 48;
    s.panning = 100;
    inst.samples.push_back(s);
    song.instruments.push_back(inst);
    return song;
}

struct Player {
    std::unique_ptr<Module> module;
    explicit Player(const TestSong& song) {
        std::vector<uint8_t> image = buildXm(song);
        module = loadModule(image.data(), image.size());
        EXPECT_TRUE(module);
        initVoices(44100);
        startSequencer(*module);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            advanceTick(*module);
    }
    Channel& channel(int c = 0) { return sequencer().channels[c]; }
    Voice& voice(int c = 0) { return *sequencer().channels[c].voice; }
};

TEST(Sequencer, PeriodAndStepOfNotes) {
    struct Row {
        uint8_t note;
        int8_t finetune, relative;
        int32_t period;
        uint32_t stepInteger, stepFraction;
    };
    const Row rows[] = {
        // cell note = real note + 1
        {49, 0, 0, 4608, 0, 814485521},    // real note 48: 8363 Hz
        {61, 0, 0, 3840, 0, 1628971042},   // real note 60: 16726 Hz
        {49, -34, 0, 4625, 0, 802019403},  // finetune -34 raises the period by 17: 8235 Hz
        {37, 0, 12, 4608, 0, 814485521},   // relative note +12 on note 36
        {96, 0, 0, 1600, 2, 3710325829u},  // B-7: 126297 Hz
    };
    for (const Row& r : rows) {
        TestSong song = oneInstrumentSong();
        song.instruments[0].samples[0].finetune = r.finetune;
        song.instruments[0].samples[0].relativeNote = r.relative;
        song.cell(0, 0, 0) = {r.note, 1, 0, 0, 0};
        Player p(song);
        p.ticks(1);
        SCOPED_TRACE(static_cast<int>(r.note));
        EXPECT_EQ(p.channel().period, r.period);
        EXPECT_EQ(p.channel().targetPeriod, r.period);
        EXPECT_EQ(p.voice().stepInteger, r.stepInteger);
        EXPECT_EQ(p.voice().stepFraction, r.stepFraction);
    }
}

TEST(Sequencer, AmigaTableSetsNoPeriod) {
    TestSong song = oneInstrumentSong();
    song.flags = 0;
    song.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    Player p(song);
    p.ticks(1);
    EXPECT_EQ(p.channel().targetPeriod, 0);
    EXPECT_EQ(p.channel().period, 0);
    // The pitch flag is dropped for a period of 0: the voice keeps step 1.0.
    EXPECT_EQ(p.voice().stepInteger, 1u);
    EXPECT_EQ(p.voice().stepFraction, 0u);
    EXPECT_NE(p.voice().sample, nullptr);
}

TEST(Sequencer, Arpeggio47) {
    TestSong song = oneInstrumentSong();
    song.speed = 7;
    song.cell(0, 0, 0) = {49, 1, 0, 0x0, 0x47};
    Player p(song);
    const int32_t offsets[] = {0, 256, 448, 0, 256, 448, 0};
    for (int t = 0; t < 7; ++t) {
        p.ticks(1);
        EXPECT_EQ(p.channel().periodOffset, offsets[t]) << t;
        EXPECT_EQ(p.channel().period, 4608);
        // +4 semitones = 8363 x 2^(1/3) Hz: 10536 Hz
        if (offsets[t] == 256) {
            EXPECT_EQ(p.voice().stepFraction, static_cast<uint32_t>((10536ull << 32) / 44100)) << t;
        } else if (offsets[t] == 0) {
            EXPECT_EQ(p.voice().stepFraction, 814485521u) << t;
        }
    }
}

TEST(Sequencer, PortamentoUpAndDown) {
    struct Row {
        uint8_t effect, param, paramRow1;
        int32_t periodAfterRow0, periodAfterRow1;
    };
    const Row rows[] = {
        // period 7680 - 64 x 48 = 4608; speed 6: five slides per row, memory on row 1
        {0x1, 0x10, 0x00, 4608 - 5 * 64, 4608 - 10 * 64},
        {0x2, 0x08, 0x00, 4608 + 5 * 32, 4608 + 10 * 32},
        {0x1, 0xFF, 0xFF, 56, 56}, // never below 56
    };
    for (const Row& r : rows) {
        TestSong song = oneInstrumentSong();
        song.cell(0, 0, 0) = {49, 1, 0, r.effect, r.param};
        song.cell(0, 1, 0) = {0, 0, 0, r.effect, r.paramRow1};
        Player p(song);
        p.ticks(6);
        EXPECT_EQ(p.channel().period, r.periodAfterRow0) << int(r.effect);
        p.ticks(6);
        EXPECT_EQ(p.channel().period, r.periodAfterRow1) << int(r.effect);
    }
}

TEST(Sequencer, TonePortamentoWithInstrumentKeepsTheNote) {
    TestSong song = oneInstrumentSong();
    song.cell(0, 0, 0) = {49, 1, 0x20, 0, 0}; // volume 16
    song.cell(0, 1, 0) = {61, 1, 0, 0x3, 0x20};
    Player p(song);
    p.ticks(6);
    Voice* first = &p.voice();
    EXPECT_EQ(p.channel().channelVolume, 16);
    p.ticks(1); // row 1
    EXPECT_EQ(p.channel().note, 48);       // old note kept
    EXPECT_EQ(p.channel().period, 4608);   // old pitch kept
    EXPECT_EQ(p.channel().tonePortaTarget, 3840);
    EXPECT_EQ(p.channel().channelVolume, 48); // volume and panning from the sample again
    EXPECT_EQ(p.channel().channelPanning, 100);
    EXPECT_EQ(&p.voice(), first);             // no note start
    p.ticks(1);
    EXPECT_EQ(p.channel().period, 4608 - 4 * 0x20);
    p.ticks(4);
    EXPECT_EQ(p.channel().period, 4608 - 5 * 128);
    // Row 2 has no command: the slide stops; tone portamento memory keeps 0x20.
    p.ticks(6);
    EXPECT_EQ(p.channel().period, 4608 - 5 * 128);
}

TEST(Sequencer, Effect5NeitherRestartsNorChangesPitch) {
    TestSong song = oneInstrumentSong();
    song.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    song.cell(0, 1, 0) = {61, 0, 0, 0x5, 0x00};
    Player p(song);
    p.ticks(6);
    Voice* first = &p.voice();
    uint32_t step = p.voice().stepFraction;
    p.ticks(6);
    EXPECT_EQ(&p.voice(), first);
    EXPECT_EQ(p.channel().period, 4608);
    EXPECT_EQ(p.voice().stepFraction, step);
    EXPECT_EQ(p.channel().tonePortaTarget, 3840);
}

TEST(Sequencer, NoteStartMovesToThePartnerVoice) {
    TestSong song = oneInstrumentSong(2);
    song.cell(0, 0, 1) = {49, 1, 0, 0, 0};
    song.cell(0, 1, 1) = {53, 1, 0, 0, 0};
    song.cell(0, 2, 1) = {57, 1, 0, 0, 0};
    Player p(song);
    p.ticks(1);
    EXPECT_EQ(p.channel(1).voice, &sequencer().voices[1]);
    sequencer().voices[1].position = 77; // as if mixed
    p.ticks(6);
    ASSERT_EQ(p.channel(1).voice, &sequencer().voices[33]);
    Voice& old = sequencer().voices[1];
    EXPECT_NE(old.sample, nullptr); // rings out
    EXPECT_EQ(old.volume, 0);
    EXPECT_EQ(old.targetLeft, 0);
    EXPECT_EQ(old.targetRight, 0);
    EXPECT_EQ(old.position, 77u);
    Voice& fresh = sequencer().voices[33];
    EXPECT_EQ(fresh.index, 33);
    EXPECT_EQ(fresh.position, 0u);
    EXPECT_EQ(fresh.currentLeft, 0);
    EXPECT_EQ(fresh.rampFramesLeft, 0);
    EXPECT_GT(fresh.targetLeft + fresh.targetRight, 0);
    p.ticks(6);
    EXPECT_EQ(p.channel(1).voice, &sequencer().voices[1]); // and back
    EXPECT_EQ(sequencer().voices[1].index, 1);
}

TEST(Sequencer, VolumeAndPanningToTheVoice) {
    TestSong song = oneInstrumentSong();
    song.instruments[0].samples[0].volume = 64;
    song.instruments[0].samples[0].panning = 128;
    song.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    Player p(song);
    p.ticks(1);
    EXPECT_EQ(p.voice().volume, 127);
    EXPECT_EQ(p.voice().panning, 128);
    EXPECT_EQ(p.voice().targetLeft, 127 * 128 / 255);
    EXPECT_EQ(p.voice().targetRight, 127 * 127 / 255);
}

TEST(Sequencer, VolumeColumn) {
    struct Row {
        uint8_t byte;
        int32_t volumeAfterRow, volumeAfterTicks; // channel volume from 48
        int32_t panningAfterRow, panningAfterTicks; // channel panning from 100
    };
    const Row rows[] = {
        {0x10, 0, 0, 100, 100},
        {0x50, 64, 64, 100, 100},
        {0x55, 48, 48, 100, 100},       // nothing
        {0x63, 45, 30, 100, 100},       // slide down, row and ticks
        {0x75, 53, 64, 100, 100},       // slide up, held at 64
        {0x8F, 33, 33, 100, 100},       // fine down, row only
        {0x92, 50, 50, 100, 100},       // fine up
        {0xA5, 48, 48, 100, 100},       // vibrato: not played
        {0xC3, 48, 48, 48, 48},         // set panning y x 16
        {0xD4, 48, 48, 96, 76},         // panning slide left, unclamped
        {0xEF, 48, 48, 115, 190},       // panning slide right past 255 is allowed
    };
    for (const Row& r : rows) {
        TestSong song = oneInstrumentSong();
        song.cell(0, 0, 0) = {49, 1, r.byte, 0, 0};
        Player p(song);
        SCOPED_TRACE(static_cast<int>(r.byte));
        p.ticks(1);
        EXPECT_EQ(p.channel().channelVolume, r.volumeAfterRow);
        EXPECT_EQ(p.channel().channelPanning, r.panningAfterRow);
        p.ticks(5);
        EXPECT_EQ(p.channel().channelVolume, r.volumeAfterTicks);
        EXPECT_EQ(p.channel().channelPanning, r.panningAfterTicks);
    }
    // 0xEF five more rows on: the channel value runs on, the voice holds 255.
    TestSong song = oneInstrumentSong();
    for (int row = 0; row < 4; ++row)
        song.cell(0, row, 0) = {static_cast<uint8_t>(row == 0 ? 49 : 0), static_cast<uint8_t>(row == 0), 0xEF, 0, 0};
    Player p(song);
    p.ticks(24);
    EXPECT_EQ(p.channel().channelPanning, 100 + 24 * 15);
    EXPECT_EQ(p.voice().panning, 255);
}

TEST(Sequencer, VolumeColumnTonePortamento) {
    TestSong song = oneInstrumentSong();
    song.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    song.cell(0, 1, 0) = {61, 0, 0xF2, 0, 0};
    Player p(song);
    p.ticks(6);
    Voice* first = &p.voice();
    p.ticks(1);
    EXPECT_EQ(p.channel().tonePortaSpeed, 32);
    EXPECT_EQ(&p.voice(), first); // the start was cleared
    EXPECT_EQ(p.channel().tonePortaTarget, 3840);
    // Not an effect-3 row: the note takes its period at once.
    EXPECT_EQ(p.channel().period, 3840);
}

TEST(Sequencer, VolumeSlideAndFineVolumeUp) {
    struct Row {
        uint8_t effect, param;
        int32_t afterRow0, afterRow1; // from 48
    };
    const Row rows[] = {
        {0xA, 0x20, 58, 64},  // +2 per tick, held at 64; memory on row 1
        {0xA, 0x03, 33, 18},  // -3 per tick
        {0xA, 0x34, 63, 64},  // up wins over down
        {0xE, 0xA5, 53, 58},  // fine up once per row; EA0 uses the memory
        {0xE, 0xB5, 48, 48},  // fine down: not played
    };
    for (const Row& r : rows) {
        TestSong song = oneInstrumentSong();
        song.cell(0, 0, 0) = {49, 1, 0, r.effect, r.param};
        song.cell(0, 1, 0) = {0, 0, 0, r.effect, static_cast<uint8_t>(r.effect == 0xE ? r.param & 0xF0 : 0)};
        Player p(song);
        p.ticks(6);
        EXPECT_EQ(p.channel().channelVolume, r.afterRow0) << int(r.effect) << " " << int(r.param);
        p.ticks(6);
        EXPECT_EQ(p.channel().channelVolume, r.afterRow1) << int(r.effect) << " " << int(r.param);
    }
}

TEST(Sequencer, SpeedAndTempo) {
    struct Row {
        uint8_t param;
        int32_t speed, bpm, samplesPerTick;
    };
    const Row rows[] = {
        {0x20, 6, 32, 3445},
        {0x1F, 31, 125, 882},
        {0x00, 0, 125, 882},
        {0x8B, 6, 139, 793},
        {0xFF, 6, 255, 432},
    };
    for (const Row& r : rows) {
        TestSong song = oneInstrumentSong();
        song.cell(0, 0, 0) = {0, 0, 0, 0xF, r.param};
        Player p(song);
        p.ticks(1);
        EXPECT_EQ(p.module->speed, r.speed) << int(r.param);
        EXPECT_EQ(p.module->bpm, r.bpm);
        EXPECT_EQ(p.module->samplesPerTick, r.samplesPerTick);
    }
    // Speed 0: every tick is a row.
    TestSong song = oneInstrumentSong();
    song.cell(0, 0, 0) = {0, 0, 0, 0xF, 0};
    Player p(song);
    for (int t = 0; t < 5; ++t) {
        p.ticks(1);
        EXPECT_EQ(p.module->row, t);
        EXPECT_EQ(p.module->tick, 0);
    }
}

TEST(Sequencer, SongEndGoesToTheRestartPosition) {
    TestSong song = oneInstrumentSong();
    song.speed = 1;
    song.patterns = {TestPattern{4, {}}, TestPattern{2, {}}};
    song.orders = {0, 1, 0};
    song.restart = 1;
    Player p(song);
    const int expectedOrder[] = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 1, 1, 2};
    const int expectedRow[] = {0, 1, 2, 3, 0, 1, 0, 1, 2, 3, 0, 1, 0};
    for (int t = 0; t < 13; ++t) {
        p.ticks(1);
        EXPECT_EQ(p.module->orderPosition, expectedOrder[t]) << t;
        EXPECT_EQ(p.module->row, expectedRow[t]) << t;
    }
}

TEST(Sequencer, EnvelopeSteps) {
    TestSong song = oneInstrumentSong();
    song.speed = 31;
    song.instruments[0].volume.points = {{0, 64}, {10, 0}};
    song.instruments[0].volume.type = 1;
    song.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    Player p(song);
    const int expected[] = {64, 57, 51, 44, 38, 32, 25, 19, 12, 6, 0, 0, 0};
    for (int t = 0; t < 13; ++t) {
        p.ticks(1);
        EXPECT_EQ(p.channel().envelopeVolume, expected[t]) << t;
        EXPECT_EQ(p.channel().volumeEnvelopeDone, t >= 10 ? 1 : 0) << t;
    }
    EXPECT_EQ(p.channel().volumeEnvelopeTick, 10);
}

TEST(Sequencer, EnvelopeSustainAndLoop) {
    // Points (0,64) (4,32) (8,48): sustain on point 1, loop 1 ... 2.
    TestSong song = oneInstrumentSong();
    song.speed = 31;
    song.instruments[0].volume.points = {{0, 64}, {4, 32}, {8, 48}};
    song.instruments[0].volume.type = 1 | 2 | 4;
    song.instruments[0].volume.sustain = 1;
    song.instruments[0].volume.loopStart = 1;
    song.instruments[0].volume.loopEnd = 2;
    song.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    song.cell(0, 1, 0) = {97, 0, 0, 0, 0}; // key off on the next row
    Player p(song);
    std::vector<int> seen;
    for (int t = 0; t < 31 + 12; ++t) {
        p.ticks(1);
        seen.push_back(p.channel().envelopeVolume);
    }
    // Held at 32 from tick 4 until the key off at tick 31, then up towards 48.
    EXPECT_EQ(seen[3], 40);
    for (int t = 4; t < 31; ++t)
        EXPECT_EQ(seen[static_cast<size_t>(t)], 32) << t;
    EXPECT_EQ(seen[31], 32); // released: the step toward point 2 is taken
    EXPECT_EQ(seen[32], 36);
    EXPECT_EQ(seen[34], 44);
    // Reaching point 2 (the loop end) jumps back to point 1 at once, so 48 is
    // never output.
    EXPECT_EQ(seen[35], 32);
    EXPECT_EQ(seen[36], 36);
}

TEST(Sequencer, KeyOffWithAndWithoutEnvelope) {
    for (bool envelope : {true, false}) {
        TestSong song = oneInstrumentSong();
        song.instruments[0].fadeout = 1000; // 2000 per tick
        if (envelope) {
            song.instruments[0].volume.points = {{0, 64}, {2, 64}, {100, 0}};
            song.instruments[0].volume.type = 1 | 2;
            song.instruments[0].volume.sustain = 1;
        }
        song.cell(0, 0, 0) = {49, 1, 0, 0, 0};
        song.cell(0, 1, 0) = {0, 0, 0, 0x14, 0x33}; // key off, param ignored
        Player p(song);
        p.ticks(6);
        EXPECT_EQ(p.channel().fadeoutVolume, 65536);
        EXPECT_GT(p.voice().volume, 0);
        p.ticks(1);
        EXPECT_EQ(p.channel().keyOff, 1);
        EXPECT_EQ(p.channel().fadeoutVolume, 65536 - 2000);
        if (envelope) {
            EXPECT_GT(p.voice().volume, 0);
            int tickBefore = p.channel().volumeEnvelopeTick;
            p.ticks(5);
            EXPECT_EQ(p.channel().volumeEnvelopeTick, tickBefore + 5); // past the sustain point
            EXPECT_EQ(p.channel().fadeoutVolume, 65536 - 6 * 2000);
            EXPECT_LT(p.channel().envelopeVolume, 64);
        } else {
            EXPECT_EQ(p.channel().envelopeVolume, 0);
            EXPECT_EQ(p.voice().volume, 0); // silenced at the key-off row
        }
    }
    // A key-off note (97) keeps the note and fades to 0, never below.
    TestSong song = oneInstrumentSong();
    song.instruments[0].fadeout = 0x7FFF;
    song.instruments[0].volume.points = {{0, 64}, {2, 64}};
    song.instruments[0].volume.type = 1;
    song.cell(0, 0, 0) = {49, 1, 0, 0, 0};
    song.cell(0, 1, 0) = {97, 0, 0, 0, 0};
    Player p(song);
    p.ticks(12);
    EXPECT_EQ(p.channel().note, 48);
    EXPECT_EQ(p.channel().fadeoutVolume, 0);
    EXPECT_EQ(p.voice().volume, 0);
}

TEST(Sequencer, Tremor) {
    TestSong song = oneInstrumentSong();
    song.speed = 12;
    song.cell(0, 0, 0) = {49, 1, 0, 0x1D, 0x21}; // on 3 ticks, off 2
    Player p(song);
    const bool silent[] = {false, false, false, true, true, false, false, false, true, true, false, false};
    for (int t = 0; t < 12; ++t) {
        p.ticks(1);
        EXPECT_EQ(p.channel().volumeOffset, silent[t] ? -48 : 0) << t;
        EXPECT_EQ(p.voice().volume == 0, silent[t]) << t;
    }
    // A tremor of 0 before any other: every tick silent.
    TestSong zero = oneInstrumentSong();
    zero.cell(0, 0, 0) = {49, 1, 0, 0x1D, 0x00};
    Player q(zero);
    for (int t = 0; t < 6; ++t) {
        q.ticks(1);
        EXPECT_EQ(q.voice().volume, 0) << t;
    }
}

TEST(Sequencer, OutOfRangeInstrumentPlaysNothing) {
    TestSong song = oneInstrumentSong();
    song.cell(0, 0, 0) = {49, 9, 0, 0, 0};
    song.cell(0, 1, 0) = {49, 128, 0, 0, 0};
    Player p(song);
    p.ticks(1);
    EXPECT_EQ(p.channel().instrumentIndex, 8);
    EXPECT_EQ(p.voice().sample, &emptySample);
    p.ticks(6);
    EXPECT_EQ(p.channel().instrumentIndex, 127);
}

} // namespace
