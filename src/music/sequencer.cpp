// The sequencer. Sections: state and set-up, instrument lookup, envelopes,
// volume column, effects, row and tick steps, applyChannel.
#include "music/sequencer.h"

#include "core/maths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Plays a module tick by tick and turns its cells into voice settings for the mixer. advanceTick
// drives it: the first tick of a row takes the pending position and runs rowStep on each channel,
// the other ticks run tickStep. Both look up the instrument, step envelopes and fade-out, apply
// the volume column and then the effect, and end in applyChannel, which copies to the voice what
// updateFlags marks. Channels and voices sit in this one shared record. initVoices has to come
// before startSequencer, which needs the rate for the tempo, and both before the first
// advanceTick.
SequencerState sequencerRecord;
} // namespace

SequencerState& sequencer() { return sequencerRecord; }

namespace {
// What an order position without a pattern plays (a song of length 0).
const Pattern emptyPattern{64, {}};
const PatternCell emptyCell{};
constexpr int32_t periodLimit = 1 << 24; // portamento down has no designed limit; int32 must not overflow
} // namespace

// ---- state and set-up ------------------------------------------------------------

void initVoices(int32_t rate) {
    sequencer().rate = rate;
    // 48000 frames per second gives 139; very low rates still get a ramp of one frame.
    sequencer().rampFrames = std::max(1, rate * 128 / 44100);
    for (int i = 0; i < voiceCount; ++i) {
        sequencer().voices[i] = Voice{};
        sequencer().voices[i].index = i;
        sequencer().voices[i].stepInteger = 1;
    }
}

void setTempo(Module& module, int32_t bpm) {
    module.bpm = bpm;
    double b = bpm > 0 ? bpm : 1; // a header BPM of 0 would divide by zero
    // A tick lasts 2.5 / bpm seconds: 125 bpm is 20 ms, or 882 frames at 44100.
    double frames = sequencer().rate * (1000.0 / (2.0 * b / 5.0)) / 1000.0;
    // A tick of no frames would never let the block mixer move on.
    module.samplesPerTick = frames < 1.0 ? 1 : static_cast<int32_t>(frames);
}

void startSequencer(Module& module) {
    // -1 means that no jump is pending, so the first row step plays the row and order position set
    // to 0 below.
    module.nextOrderPosition = -1;
    module.nextRow = -1;
    module.globalVolume = module.initialGlobalVolume;
    module.speed = module.defaultSpeed;
    setTempo(module, module.defaultBpm);
    module.tick = 0;
    module.row = 0;
    module.orderPosition = 0;
    module.samplesLeftInTick = 0;
    for (int c = 0; c < channelCountMax; ++c) {
        sequencer().channels[c] = Channel{};
        sequencer().channels[c].voice = &sequencer().voices[c];
    }
}

// The empty pattern still has 64 rows, so a bad order entry plays as silence of normal length and
// the song moves on. The reference points into the module and lasts only as long as its pattern
// list is unchanged.
const Pattern& patternAtOrder(const Module& module, int32_t orderPosition) {
    if (orderPosition < 0 || orderPosition > 255)
        return emptyPattern;
    size_t p = module.orderList[orderPosition];
    return p < module.patterns.size() ? module.patterns[p] : emptyPattern;
}

namespace {

const PatternCell& cellAt(const Module& module, int channel) {
    const Pattern& pattern = patternAtOrder(module, module.orderPosition);
    // Cells are stored row by row over the module's full channel count, even if fewer channels are
    // played: with 8 channels, row 2, channel 3 is cell 19.
    size_t i = static_cast<size_t>(module.row) * module.channelCount + static_cast<size_t>(channel);
    return module.row >= 0 && module.row < pattern.rows && i < pattern.cells.size() ? pattern.cells[i] : emptyCell;
}

// ---- instrument lookup ----------------------------------------------------------

struct Lookup {
    const Instrument* instrument;
    const Sample* sample;
};

// Neither pointer comes back null: a missing instrument or sample yields the shared empty one, so
// callers read fields without a test. The keymap is indexed by the note as written, before the
// sample's relative note is added.
Lookup lookUp(const Module& module, const Channel& ch) {
    if (ch.instrumentIndex >= module.instrumentCount)
        return {&emptyInstrument, &emptySample};
    const Instrument& inst = module.instruments[ch.instrumentIndex];
    uint8_t slot = ch.note < keymapSize ? inst.keymap[ch.note] : 0xFF;
    if (slot >= maxInstrumentSamples || !inst.samples[slot])
        return {&inst, &emptySample};
    return {&inst, inst.samples[slot]};
}

// ---- envelopes --------------------------------------------------------------------

struct EnvelopeState {
    // References to a channel's own fields, which lets the volume and panning envelopes share
    // stepEnvelope and keep their progress between ticks.
    int32_t& tick;
    int32_t& point;
    int32_t& value; // 16.16
    int32_t& output;
    int32_t& step;  // 16.16 per tick
    uint8_t& done;
};

// point is the index of the next point to reach. On its tick the slope to the following point is
// set up; on the ticks between, value grows by step. With points (0, 0) and (10, 64) the step is
// 419430, so tick 1 puts out 6, and tick 10 puts out exactly 64 and sets done.
void stepEnvelope(const EnvelopePoint* points, int count, uint8_t type, int sustain, int loopStart,
                  int loopEnd, EnvelopeState e, bool keyOff) {
    if (e.point >= 0 && e.point < count) {
        if (e.tick == points[e.point].tick) {
            // Tested before the end of the table, so a loop that ends on the last point keeps
            // running instead of setting done.
            if ((type & 4) && e.point == loopEnd) {
                e.point = loopStart; // the loader keeps loop starts inside the table
                e.tick = points[e.point].tick;
            }
            if (e.point >= count - 1) {
                e.output = points[e.point].value;
                e.done = 1;
                return;
            }
            // Returns without advancing tick, so the same point matches again on each call until
            // the key is released.
            if ((type & 2) && e.point == sustain && !keyOff) {
                e.output = points[e.point].value; // held while the key is down
                return;
            }
            int32_t dt = points[e.point + 1].tick - points[e.point].tick;
            int32_t dv = points[e.point + 1].value - points[e.point].value;
            e.step = dt == 0 ? 0 : dv * 65536 / dt;
            e.value = points[e.point].value * 65536;
            e.point += 1;
        } else {
            // Wraps as the 16.16 register does: points whose ticks go back are
            // never reached, and the slide then runs on for as long as the note.
            e.value = static_cast<int32_t>(static_cast<uint32_t>(e.value) + static_cast<uint32_t>(e.step));
        }
    }
    e.output = e.value >> 16;
    e.tick += 1;
}

// Each envelope step marks its output as changed.
void stepEnvelopes(Channel& ch, const Instrument& inst) {
    // Once done is set the output rests at the last point's value and is no longer marked as
    // changed. An instrument number in a cell starts the envelope over.
    if ((inst.volumeType & 1) && !ch.volumeEnvelopeDone) {
        ch.updateFlags |= updateVolume;
        stepEnvelope(inst.volumeEnvelope, inst.volumePointCount, inst.volumeType, inst.volumeSustain,
                     inst.volumeLoopStart, inst.volumeLoopEnd,
                     {ch.volumeEnvelopeTick, ch.volumeEnvelopePoint, ch.volumeEnvelopeValue, ch.envelopeVolume,
                      ch.volumeEnvelopeStep, ch.volumeEnvelopeDone},
                     ch.keyOff != 0);
    }
    if ((inst.panningType & 1) && !ch.panningEnvelopeDone) {
        ch.updateFlags |= updatePanning;
        stepEnvelope(inst.panningEnvelope, inst.panningPointCount, inst.panningType, inst.panningSustain,
                     inst.panningLoopStart, inst.panningLoopEnd,
                     {ch.panningEnvelopeTick, ch.panningEnvelopePoint, ch.panningEnvelopeValue,
                      ch.envelopePanning, ch.panningEnvelopeStep, ch.panningEnvelopeDone},
                     ch.keyOff != 0);
    }
}

// Does nothing until key off, then runs once per tick, row ticks included. A fadeout of 1024 takes
// 64 ticks from 65536 to silence.
void applyFadeout(Channel& ch, const Instrument& inst) {
    if (!ch.keyOff)
        return;
    ch.fadeoutVolume = std::max(0, ch.fadeoutVolume - inst.fadeout);
    ch.updateFlags |= updateVolume;
}

// ---- volume column and effects -------------------------------------------------------

void volumeDown(Channel& ch, int y) {
    ch.channelVolume = std::max(0, ch.channelVolume - y);
    ch.updateFlags |= updateVolume;
}
void volumeUp(Channel& ch, int y) {
    ch.channelVolume = std::min(64, ch.channelVolume + y);
    ch.updateFlags |= updateVolume;
}

// One unit of speed is a sixteenth of a semitone per tick: speed 8 moves 32 period units, so an
// octave of 768 takes 24 ticks. The min and max stop the slide on the target instead of letting it
// swing around it.
void tonePortaStep(Channel& ch) {
    int32_t speed = 4 * ch.tonePortaSpeed;
    if (ch.period < ch.tonePortaTarget)
        ch.period = std::min(ch.tonePortaTarget, ch.period + speed);
    else if (ch.period > ch.tonePortaTarget)
        ch.period = std::max(ch.tonePortaTarget, ch.period - speed);
    ch.updateFlags |= updatePitch;
}

// Counts through a cycle of tremorOn sounding ticks followed by tremorOff silent ones. Parameter
// 0x12 stores 2 and 3, so counts 0 and 1 sound and 2 to 4 are silent. Only the offset changes, so
// channelVolume is intact when the sound returns.
void tremorStep(Channel& ch) {
    if (ch.tremorCounter >= ch.tremorOn)
        ch.volumeOffset = -ch.channelVolume; // silent for this tick
    ch.tremorCounter = static_cast<uint8_t>(ch.tremorCounter + 1);
    if (ch.tremorCounter == static_cast<uint8_t>(ch.tremorOn + ch.tremorOff))
        ch.tremorCounter = 0;
    ch.updateFlags |= updateVolume;
}

void volumeColumnRow(Channel& ch, uint8_t v) {
    int y = v & 15;
    if (v >= 0x10 && v <= 0x50) {
        // 0x10 to 0x50 map to volumes 0 to 64, so 0x30 sets 32.
        ch.channelVolume = v - 16;
        ch.updateFlags |= updateVolume;
    } else if (v >= 0x60 && v <= 0x6F) {
        // This slide acts on the row tick and again on each later tick: at speed 6, 0x62 takes off
        // 12 in all, while 0x82 below takes off 2 once.
        volumeDown(ch, y);
    } else if (v >= 0x70 && v <= 0x7F) {
        volumeUp(ch, y);
    } else if (v >= 0x80 && v <= 0x8F) {
        volumeDown(ch, y);
    } else if (v >= 0x90 && v <= 0x9F) {
        volumeUp(ch, y);
    } else if (v >= 0xC0 && v <= 0xCF) {
        // Reaches 0 to 240 in steps of 16; 0xC8 is the centre, 128.
        ch.channelPanning = y * 16;
        ch.updateFlags |= updatePanning;
    } else if (v >= 0xD0 && v <= 0xDF) {
        ch.channelPanning -= y;
        ch.updateFlags |= updatePanning;
    } else if (v >= 0xE0 && v <= 0xEF) {
        ch.channelPanning += y;
        ch.updateFlags |= updatePanning;
    } else if (v >= 0xF0) {
        // A zero digit keeps the speed set earlier.
        if (y)
            ch.tonePortaSpeed = static_cast<uint8_t>(y * 16);
        // Without the start flag applyChannel leaves the voice at its place in the sample.
        ch.updateFlags &= static_cast<uint8_t>(~updateStart);
        ch.tonePortaTarget = ch.targetPeriod;
    }
}

// Repeats only the commands that act over time. Setting volume or panning and the one-time slides
// 0x80 to 0x9F belong to the row tick alone.
void volumeColumnTick(Channel& ch, uint8_t v) {
    int y = v & 15;
    if (v >= 0x60 && v <= 0x6F) {
        volumeDown(ch, y);
    } else if (v >= 0x70 && v <= 0x7F) {
        volumeUp(ch, y);
    } else if (v >= 0xD0 && v <= 0xDF) {
        ch.channelPanning -= y;
        ch.updateFlags |= updatePanning;
    } else if (v >= 0xE0 && v <= 0xEF) {
        ch.channelPanning += y;
        ch.updateFlags |= updatePanning;
    } else if (v >= 0xF0) {
        tonePortaStep(ch);
    }
}

// For the slides this only stores the parameter, and effectTick does the moving on later ticks. A
// zero parameter keeps the stored value, so a row can continue an earlier slide.
void effectRow(Module& module, Channel& ch, uint8_t effect, uint8_t param) {
    int x = param >> 4, y = param & 15;
    switch (effect) {
    case 0x1:
        if (param)
            ch.portaUpSpeed = param;
        break;
    case 0x2:
        if (param)
            ch.portaDownSpeed = param;
        break;
    case 0x3:
        if (param)
            ch.tonePortaSpeed = param;
        // The sample plays on, and the pitch is not pushed on this tick. rowStep has left period
        // at the old pitch and moved only targetPeriod, so the glide starts from where the channel
        // was.
        ch.updateFlags &= static_cast<uint8_t>(~(updateStart | updatePitch));
        ch.tonePortaTarget = ch.targetPeriod;
        break;
    case 0x5:
        ch.updateFlags &= static_cast<uint8_t>(~updateStart);
        ch.tonePortaTarget = ch.targetPeriod;
        break;
    case 0xA:
        if (param)
            ch.volumeSlideParam = param;
        break;
    case 0xE:
        // Of the 0xE group only 0xA is played: one volume step on the row tick.
        if (x == 0xA) {
            if (y)
                ch.fineVolumeUpParam = static_cast<uint8_t>(y);
            volumeUp(ch, ch.fineVolumeUpParam);
        }
        break;
    case 0xF:
        // 0x06 sets 6 ticks per row, 0x7D sets 125 bpm. The speed already counts when advanceTick
        // ends this same tick.
        if (param < 32)
            module.speed = param;
        else
            setTempo(module, param);
        break;
    case 0x14:
        ch.keyOff = 1;
        break;
    case 0x1D:
        if (param) {
            ch.tremorOn = static_cast<uint8_t>(x + 1);
            ch.tremorOff = static_cast<uint8_t>(y + 1);
        }
        tremorStep(ch);
        break;
    default:
        break; // every other command is not played
    }
}

// Not called on the row tick, so at speed 6 a slide moves five times per row.
void effectTick(const Module& module, Channel& ch, uint8_t effect, uint8_t param) {
    switch (effect) {
    case 0x0:
        if (param) {
            if (module.moduleFlags & 1) {
                // Cycles through the base note, the high digit and the low digit: 0x47 gives 0, 4
                // and 7 semitones, or offsets of 0, 256 and 448. applyChannel adds the offset in
                // the exponent, so a positive one raises the pitch here.
                int phase = module.tick % 3;
                int semitones = phase == 0 ? 0 : phase == 1 ? param >> 4 : param & 15;
                ch.periodOffset = 64 * semitones;
            }
            ch.updateFlags |= updatePitch;
        }
        break;
    case 0x1:
        ch.periodOffset = 0;
        ch.period -= 4 * ch.portaUpSpeed;
        // Keeps the period positive however long the slide up lasts.
        if (ch.period <= 55)
            ch.period = 56;
        ch.updateFlags |= updatePitch;
        break;
    case 0x2:
        ch.periodOffset = 0;
        ch.period = std::min(periodLimit, ch.period + 4 * ch.portaDownSpeed);
        ch.updateFlags |= updatePitch;
        break;
    case 0x3:
        ch.periodOffset = 0;
        tonePortaStep(ch);
        break;
    case 0xA: {
        int x = ch.volumeSlideParam >> 4, y = ch.volumeSlideParam & 15;
        // The upward digit wins if both are set: 0x21 raises the volume by 2.
        if (x)
            volumeUp(ch, x);
        else
            volumeDown(ch, y);
        break;
    }
    case 0x1D:
        tremorStep(ch);
        break;
    default:
        break;
    }
}

// ---- row and tick steps ----------------------------------------------------------

void rowStep(Module& module, Channel& ch, const PatternCell& cell) {
    // On these rows the instrument and note stay as they were, so the lookup below still finds the
    // sample that is sounding while the pitch glides.
    bool porta = cell.effect == 3 || cell.effect == 5;
    bool hasNote = cell.note != 0 && cell.note != 255;
    if (cell.instrument && !porta)
        ch.instrumentIndex = static_cast<uint8_t>(cell.instrument - 1);
    if (hasNote && !porta)
        ch.note = static_cast<uint8_t>(cell.note - 1);
    // Has to follow the two updates above, because the new note and instrument choose the sample
    // whose tuning, volume and panning are used below.
    Lookup look = lookUp(module, ch);
    const Sample& sample = *look.sample;
    ch.volumeOffset = 0;
    ch.updateFlags = 0;
    if (hasNote) {
        ch.realNote = static_cast<uint8_t>(cell.note + sample.relativeNote - 1);
        // Note 49 with no relative note or finetune becomes 48 and period 4608, which plays at
        // 8363 frames per second. Each semitone up takes off 64.
        if (module.moduleFlags & 1)
            ch.targetPeriod = 7680 - 64 * ch.realNote - sample.finetune / 2;
        if (!porta)
            ch.period = ch.targetPeriod;
        ch.updateFlags = updateStart;
    }
    // Pushed on each row even without a note, so a tremor or arpeggio offset from the last tick is
    // undone.
    ch.updateFlags |= updatePitch | updateVolume;
    ch.periodOffset = 0;
    // Only an instrument number does this. A note alone restarts the sample but keeps the volume,
    // envelope progress, fade-out and key state.
    if (cell.instrument) {
        // Also on portamento rows: volume and panning come from the sample again.
        ch.channelVolume = sample.volume;
        ch.channelPanning = sample.panning;
        // Neutral values, full volume and centre, which stand if the instrument has no envelope.
        // An active envelope overwrites them in stepEnvelopes.
        ch.envelopeVolume = 64;
        ch.envelopePanning = 32;
        ch.volumeEnvelopeTick = ch.volumeEnvelopePoint = ch.volumeEnvelopeStep = 0;
        ch.panningEnvelopeTick = ch.panningEnvelopePoint = ch.panningEnvelopeStep = 0;
        ch.volumeEnvelopeDone = ch.panningEnvelopeDone = 0;
        ch.keyOff = 0;
        ch.fadeoutVolume = 65536;
        ch.tremorCounter = 0;
        ch.updateFlags |= updateVolume | updatePanning;
    }
    if (cell.volume)
        volumeColumnRow(ch, cell.volume);
    // Set before the envelopes and fade-out run, so a release takes effect on this tick, not the
    // next.
    if (cell.note == 255 || cell.effect == 0x14)
        ch.keyOff = 1;
    const Instrument& inst = *look.instrument;
    stepEnvelopes(ch, inst);
    if (!(inst.volumeType & 1) && ch.keyOff)
        ch.envelopeVolume = 0; // no envelope: key off silences at once
    applyFadeout(ch, inst);
    // Comes after the flags and volume are settled: a tone portamento has to cancel the start flag
    // set above, and tremor cancels the final channel volume. applyChannel then acts on the
    // result.
    effectRow(module, ch, cell.effect, cell.param);
    applyChannel(ch, sample, module);
}

void tickStep(Module& module, Channel& ch, const PatternCell& cell) {
    Lookup look = lookUp(module, ch);
    // The offsets last one tick and the flags start empty, so an effect has to renew its offset,
    // and applyChannel touches only what this tick changed.
    ch.volumeOffset = 0;
    ch.periodOffset = 0;
    ch.updateFlags = 0;
    stepEnvelopes(ch, *look.instrument);
    applyFadeout(ch, *look.instrument);
    if (cell.volume)
        volumeColumnTick(ch, cell.volume);
    effectTick(module, ch, cell.effect, cell.param);
    applyChannel(ch, *look.sample, module);
}

} // namespace

void advanceTick(Module& module) {
    int channels = std::min<int>(module.channelCount, channelCountMax);
    if (module.tick != 0) {
        for (int c = 0; c < channels; ++c)
            tickStep(module, sequencer().channels[c], cellAt(module, c));
    } else {
        // The pending position is taken only when the new row begins, so row and orderPosition
        // name the sounding row through all its ticks, and tickStep reads the right cells.
        if (module.nextOrderPosition >= 0)
            module.orderPosition = module.nextOrderPosition;
        if (module.nextRow >= 0)
            module.row = module.nextRow;
        module.nextRow = -1;
        module.nextOrderPosition = -1;
        for (int c = 0; c < channels; ++c)
            rowStep(module, sequencer().channels[c], cellAt(module, c));
        // After row 63 of a 64-row pattern the next row is 0 of the following order position; past
        // the song's end it is the restart position.
        module.nextRow = module.row + 1;
        if (module.nextRow >= patternAtOrder(module, module.orderPosition).rows) {
            module.nextOrderPosition = module.orderPosition + 1;
            if (module.nextOrderPosition >= module.songLength)
                module.nextOrderPosition = module.restartPosition;
            module.nextRow = 0;
        }
    }
    module.tick += 1;
    if (module.tick >= module.speed)
        module.tick = 0; // speed 0: every tick is a row
}

// ---- applyChannel -----------------------------------------------------------------------

void applyChannel(Channel& ch, const Sample& sample, const Module& module) {
    // A channel that has had no note has period 0, which is no pitch and would be a zero divisor
    // below.
    if (ch.period + ch.periodOffset == 0)
        ch.updateFlags &= static_cast<uint8_t>(~updatePitch);
    Voice* voice = ch.voice;
    if (ch.updateFlags & updateStart) {
        if (voice->sample) {
            // The old note rings out on this voice, ramped to silence; the
            // new one starts on the partner with everything else inherited.
            int partnerIndex = voice->index < 32 ? voice->index + 32 : voice->index - 32;
            Voice& partner = sequencer().voices[partnerIndex];
            partner = *voice;
            // The copy brought the old index along; without this the next swap would pick the
            // wrong partner.
            partner.index = partnerIndex;
            voice->volume = 0;
            voice->targetLeft = 0;
            voice->targetRight = 0;
            ch.voice = voice = &partner;
        }
        voice->sample = &sample;
        voice->position = 0;
        voice->positionFraction = 0;
        voice->direction = PlayDirection::Forward;
        // The applied volume starts at zero, so the new note rises to its targets instead of
        // clicking in.
        voice->currentLeft = voice->currentRight = 0;
        voice->rampFramesLeft = 0;
    }
    if (ch.updateFlags & updateVolume) {
        // envelope (0..64) x volume (0..64) x fade-out (0..65536) x global (0..64) x 255 / 2^35
        int64_t product = static_cast<int64_t>(ch.envelopeVolume) * (ch.channelVolume + ch.volumeOffset) *
                          ch.fadeoutVolume * module.globalVolume * 255;
        // With all factors full the product is 2^34 x 255, far past int32, and the result is
        // 127.5, cut to 127. Channel volume 32 gives 63.
        int64_t v = product / (int64_t{1} << 35);
        voice->volume = static_cast<int32_t>(std::clamp<int64_t>(v, 0, 127));
        // Panning 255 puts everything left and 0 everything right; volume 127 at panning 128 gives
        // 63 on both sides.
        voice->targetLeft = voice->volume * voice->panning / 255;
        voice->targetRight = voice->volume * (255 - voice->panning) / 255;
    }
    // Follows the volume step, so the sides are split again from the new volume and the new
    // panning.
    if (ch.updateFlags & updatePanning) {
        // Scales the envelope by the distance to the nearer edge. At panning 64 the room is 2, so
        // the envelope's 0 to 64 sweeps 0 to 128; at 128 the room is 4 and it spans the full
        // width.
        int32_t room = (128 - std::abs(ch.channelPanning - 128)) / 32;
        int32_t p = ch.channelPanning + (ch.envelopePanning - 32) * room;
        voice->panning = std::clamp(p, 0, 255);
        voice->targetLeft = voice->volume * voice->panning / 255;
        voice->targetRight = voice->volume * (255 - voice->panning) / 255;
    }
    if (ch.updateFlags & updatePitch) {
        int64_t f;
        int32_t period = ch.period + ch.periodOffset;
        if (module.moduleFlags & 1)
            f = static_cast<int64_t>(8363.0 * maths::pow2((4608 - ch.period + ch.periodOffset) / 768.0));
        else
            f = 14317056 / period;
        // The slowest playback is 100 sample frames per second.
        if (f <= 99)
            f = 100;
        int64_t rate = sequencer().rate;
        // Splits f / rate into 32.32: 66150 at a rate of 44100 gives 1 and 2^31, a step of 1.5.
        // The remainder is below the rate, so the shift fits in 64 bits.
        voice->stepInteger = static_cast<uint32_t>(f / rate);
        voice->stepFraction = static_cast<uint32_t>(((f % rate) << 32) / rate);
    }
}
