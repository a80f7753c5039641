// The song itself: 15 patterns of four bars (16 rows a bar, a row a
// sixteenth at 139 BPM), written with a few part writers, and the order list
// that lays two patterns on each 13.8-second scene window.
//
// Channels: 0 bass, 1 arpeggio pluck (jitters the title), 2-4 chords,
// 5 kick (glow and spin), 6 hats, 7 lead, 8 riser / second lead (take-off),
// 9 open hat, crash and toms, 10 clap and snare (drift, wire glow),
// 11 lead echo.
//
// Sections: notes and chords; cell helpers; part writers; the patterns;
// the module.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "instruments.h"
#include "xm_writer.h"

namespace song {

enum ChannelRole {
    chBass = 0, chArp = 1, chChord1 = 2, chChord2 = 3, chChord3 = 4, chKick = 5, chHat = 6,
    chLead = 7, chRiser = 8, chPerc = 9, chClap = 10, chEcho = 11
};

// ---- notes and chords ----------------------------------------------------------

// "A-4", "C#5": the XM note number (C-0 = 1).
inline int note(const char* name) {
    static const int pitchClass[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int pc = pitchClass[name[0] - 'A'];
    if (name[1] == '#') pc += 1;
    const int octave = name[2] - '0';
    return octave * 12 + pc + 1;
}

struct Chord {
    int tones[3];  // pitch classes, root first
};

inline Chord chord(const char* name) {
    static const int pitchClass[] = {9, 11, 0, 2, 4, 5, 7};
    const int root = pitchClass[name[0] - 'A'];
    const bool minor = name[1] == 'm';
    return {{root, (root + (minor ? 3 : 4)) % 12, (root + 7) % 12}};
}

// The note of pitch class pc at or above `low`.
inline int noteAbove(int pc, int low) {
    int n = low;
    while ((n - 1) % 12 != pc) ++n;
    return n;
}

// A four-bar progression, one chord a bar.
struct Progression {
    Chord bars[4];
};

inline Progression progression(const char* a, const char* b, const char* c, const char* d) {
    return {{chord(a), chord(b), chord(c), chord(d)}};
}

// ---- cell helpers ----------------------------------------------------------------

// Every volume the parts ask for is scaled by the master level, which keeps
// the loudest moments of the mix a few decibels below full scale.
constexpr int masterLevel = 56;  // of 64

inline uint8_t vol(int v) {
    const int scaled = (v * masterLevel + 32) / 64;
    return static_cast<uint8_t>(0x10 + (scaled < 0 ? 0 : scaled > 64 ? 64 : scaled));
}

inline void put(Pattern& p, int row, int ch, int n, int ins, int v, int fx = 0, int param = 0) {
    if (row < 0 || row >= rowCount) return;
    Cell& c = p.cells[row][ch];
    c.note = static_cast<uint8_t>(n);
    c.instrument = static_cast<uint8_t>(ins);
    c.volume = v < 0 ? 0 : vol(v);
    c.effect = static_cast<uint8_t>(fx);
    c.param = static_cast<uint8_t>(param);
}

inline void keyOff(Pattern& p, int row, int ch) {
    if (row < 0 || row >= rowCount) return;
    Cell& c = p.cells[row][ch];
    if (c.note) return;  // a new note already ends the old one
    c = Cell{};
    c.note = keyOffNote;
}

inline void effect(Pattern& p, int row, int ch, int fx, int param) {
    if (row < 0 || row >= rowCount) return;
    p.cells[row][ch].effect = static_cast<uint8_t>(fx);
    p.cells[row][ch].param = static_cast<uint8_t>(param);
}

// ---- part writers ------------------------------------------------------------------

enum KickStyle { kickNone, kickHalf, kickFour, kickPush };

// Kick on the beats, with the variations the sections want; the last bar may
// double up into a fill.
inline void kicks(Pattern& p, KickStyle style, int v, bool fill) {
    for (int row = 0; row < rowCount; row += 4) {
        if (style == kickHalf && row % 8 != 0) continue;
        if (style == kickNone) break;
        put(p, row, chKick, note("C-4"), insKick, v);
    }
    if (style == kickPush) {
        put(p, 30, chKick, note("C-4"), insKick, v - 14);
        put(p, 62, chKick, note("C-4"), insKick, v - 14);
    }
    if (fill) {
        put(p, 54, chKick, note("C-4"), insKick, v - 16);
        put(p, 58, chKick, note("C-4"), insKick, v - 10);
        put(p, 62, chKick, note("C-4"), insKick, v - 6);
    }
}

// Clap on two and four, off the kick.
inline void claps(Pattern& p, int v, bool ghosts) {
    for (int row = 4; row < rowCount; row += 8) put(p, row, chClap, note("C-5"), insClap, v);
    if (ghosts) {
        put(p, 31, chClap, note("C-5"), insSnare, v / 3);
        put(p, 47, chClap, note("D-5"), insSnare, v / 3);
    }
}

// Snare fill over the last bar: sixteenths that climb in volume.
inline void snareFill(Pattern& p, int from, int v) {
    for (int row = from; row < rowCount; ++row) {
        if (row % 8 == 4 && p.cells[row][chClap].note) continue;
        const int step = row - from;
        put(p, row, chClap, note("C-5") + step / 4, insSnare, v / 2 + step * 2);
    }
}

// Snare build: quarters, eighths, then sixteenths over the pattern.
inline void snareBuild(Pattern& p, int v0, int v1) {
    for (int row = 0; row < rowCount; ++row) {
        const int bar = row / 16;
        const int every = bar == 0 ? 4 : bar == 1 ? 4 : bar == 2 ? 2 : 1;
        if (row % every) continue;
        const int v = v0 + (v1 - v0) * row / 63;
        put(p, row, chClap, note("C-5") + bar, insSnare, v);
    }
}

// Toms down the last beats: a short fill on the percussion channel.
inline void tomFill(Pattern& p, int from, int v) {
    static const char* names[] = {"G-5", "E-5", "D-5", "C-5", "A-4", "G-4", "E-4", "C-4"};
    for (int i = 0; from + i < rowCount && i < 8; ++i)
        put(p, from + i, chPerc, note(names[i]), insTom, v);
}

// Closed hats on the sixteenths (accented offbeat) and open hats on the
// eighth offbeats.
// A crash on row 0 shares the channel of the open hats, which then wait a
// bar so the crash can ring.
inline void hats(Pattern& p, int v, bool open, bool sixteenths) {
    const bool crashed = p.cells[0][chPerc].instrument == insCrash;
    for (int row = 0; row < rowCount; ++row) {
        const int inBeat = row % 4;
        if (inBeat == 2) {
            put(p, row, chHat, note("C-6"), insHat, v);
            if (open && !p.cells[row][chPerc].note && !(crashed && row < 16)) put(p, row, chPerc, note("C-6"), insOpenHat, v - 2);
        } else if (sixteenths) {
            put(p, row, chHat, note(inBeat == 0 ? "C-6" : "D-6"), insHat, inBeat == 0 ? v * 3 / 4 : v * 3 / 5);
        }
    }
}

inline void crash(Pattern& p, int row, int v) { put(p, row, chPerc, note("C-6"), insCrash, v); }

enum BassStyle { bassRolling, bassOffbeat, bassLong, bassPulse };

// Bass line in the first octaves, one chord root a bar. Rolling: three
// sixteenths after each kick, the octave on the last of the bar; offbeat:
// an eighth between the kicks; long: the sub, held a bar; pulse: eighths.
inline void bass(Pattern& p, const Progression& prog, BassStyle style, int v) {
    for (int bar = 0; bar < 4; ++bar) {
        const int root = noteAbove(prog.bars[bar].tones[0], note("D-1"));
        const int fifth = noteAbove(prog.bars[bar].tones[2], root);
        const int base = bar * 16;
        switch (style) {
        case bassRolling:
            for (int beat = 0; beat < 4; ++beat) {
                const int r = base + beat * 4;
                keyOff(p, r, chBass);
                for (int k = 1; k < 4; ++k) {
                    int n = root;
                    if (beat == 3 && k == 3) n = root + 12;
                    if (bar == 3 && beat == 3 && k == 2) n = fifth;
                    put(p, r + k, chBass, n, insBass, k == 2 ? v : v - 8);
                }
            }
            break;
        case bassOffbeat:
            for (int beat = 0; beat < 4; ++beat) {
                keyOff(p, base + beat * 4, chBass);
                put(p, base + beat * 4 + 2, chBass, beat == 3 ? root + 12 : root, insBass, v);
            }
            break;
        case bassLong:
            put(p, base, chBass, root, insSub, v);
            break;
        case bassPulse:
            for (int r = 0; r < 16; r += 2) {
                if (r % 4 == 0) keyOff(p, base + r, chBass);
                else put(p, base + r, chBass, root, insBass, v);
                if (r % 4 == 0 && r) put(p, base + r + 1, chBass, root + 12, insBass, v - 12);
            }
            break;
        }
    }
}

// Chords on channels 2-4, voiced close between D#-4 and D-5 so they move by
// small steps. Held pads start each bar; stabs are short plucks.
inline void pads(Pattern& p, const Progression& prog, int v) {
    for (int bar = 0; bar < 4; ++bar)
        for (int k = 0; k < 3; ++k)
            put(p, bar * 16, chChord1 + k, noteAbove(prog.bars[bar].tones[k], note("D#4")), insPad, v);
}

// The chords duck under each kick and swell back over two rows: the
// volume column alone, on rows where no chord note starts.
inline void pump(Pattern& p, int v) {
    for (int row = 0; row < rowCount; row += 4)
        for (int k = 0; k < 3; ++k) {
            static const int shape[] = {40, 70, 100};  // percent of v
            for (int step = 0; step < 3; ++step) {
                Cell& c = p.cells[row + step][chChord1 + k];
                if (c.note == 0) c.volume = vol(v * shape[step] / 100);
            }
        }
}

inline void padsRelease(Pattern& p, int row) {
    for (int k = 0; k < 3; ++k) keyOff(p, row, chChord1 + k);
}

inline void stabs(Pattern& p, const Progression& prog, int v, const std::vector<int>& rows) {
    for (int bar = 0; bar < 4; ++bar)
        for (int r : rows)
            for (int k = 0; k < 3; ++k)
                put(p, bar * 16 + r, chChord1 + k, noteAbove(prog.bars[bar].tones[k], note("D#4")) + 12, insPluck,
                    r % 4 == 0 ? v : v - 6);
}

// Arpeggio pluck on channel 1: chord tones in a fixed walk on the given rows
// of each bar, an octave set by `low`.
inline void arpeggio(Pattern& p, const Progression& prog, const std::vector<int>& rows, int low, int v, int accent) {
    static const int walk[] = {0, 1, 2, 3, 2, 1, 3, 4, 2, 3, 1, 2, 0, 2, 3, 1};
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& c = prog.bars[bar];
        const int tones[5] = {noteAbove(c.tones[0], low), noteAbove(c.tones[1], low), noteAbove(c.tones[2], low),
                              noteAbove(c.tones[0], low) + 12, noteAbove(c.tones[1], low) + 12};
        int i = 0;
        for (int r : rows) {
            const int n = tones[walk[(i + bar) % 16]];
            put(p, bar * 16 + r, chArp, n, insPluck, r % 4 == 0 ? v + accent : v);
            ++i;
        }
    }
}

// A melody given as "row:note:length ..." (length in rows; 0 = until the next
// note; a trailing '/' glides into the note by tone portamento). Writes the lead, and the echo three rows later, quieter and detuned.
inline void melody(Pattern& p, const char* text, int ch, int ins, int v, int echoCh, int echoVol) {
    struct Event { int row, n, length; bool glide; };
    std::vector<Event> events;
    const char* s = text;
    while (*s) {
        while (*s == ' ') ++s;
        if (!*s) break;
        char* end = nullptr;
        const int row = static_cast<int>(std::strtol(s, &end, 10));
        s = end + 1;
        char name[4] = {s[0], s[1], s[2], 0};
        s += 3;
        int length = 0;
        if (*s == ':') {
            length = static_cast<int>(std::strtol(s + 1, &end, 10));
            s = end;
        }
        const bool glide = *s == '/';
        if (glide) ++s;
        events.push_back({row, note(name), length, glide});
    }
    auto write = [&](int channel, int instrument, int volume, int delay) {
        for (const Event& e : events) {
            const int row = (e.row + delay) % rowCount;
            put(p, row, channel, e.n, instrument, volume, e.glide ? 0x3 : 0, e.glide ? 0x10 : 0);
        }
        for (const Event& e : events)
            if (e.length > 0) keyOff(p, (e.row + e.length + delay) % rowCount, channel);
    };
    write(ch, ins, v, 0);
    if (echoCh >= 0) write(echoCh, insLeadEcho, echoVol, 3);
}

// Noise riser: a note that slides up by portamento and swells by volume
// slide from `from` to the end of the pattern, cut at the next pattern.
// The swell is spread so the riser peaks near volume 48 on the last rows.
inline void riser(Pattern& p, int ch, int from, int startNote, int v0, int slideUp, int swell) {
    put(p, from, ch, startNote, insRiser, v0, 0x1, slideUp);
    const int perRow = swell * 5;  // a volume slide row adds 5 ticks of `swell`
    const int swellRows = std::max(1, (48 - v0) / perRow);
    const int evenRows = (rowCount - from) / 2;
    const int every = std::max(1, evenRows / swellRows);
    for (int row = from + 1, even = 0; row < rowCount; ++row) {
        if ((row - from) % 2) {
            effect(p, row, ch, 0x1, slideUp);
        } else if (even++ % every == every - 1) {
            effect(p, row, ch, 0xA, swell << 4);
        } else {
            effect(p, row, ch, 0x1, slideUp);
        }
    }
}

// Down-sweep after a drop: the noise falls by portamento and fades by volume
// slide, then stops.
inline void downSweep(Pattern& p, int ch, int from, int rows, int startNote, int v) {
    put(p, from, ch, startNote, insRiser, v, 0x2, 0x03);
    for (int row = from + 1; row < from + rows && row < rowCount; ++row)
        effect(p, row, ch, row % 2 ? 0xA : 0x2, row % 2 ? 0x02 : 0x03);
    keyOff(p, from + rows, ch);
}

// ---- the patterns ----------------------------------------------------------------

static const std::vector<int> rowsSyncopated = {0, 3, 6, 8, 11, 14};
static const std::vector<int> rowsEighths = {0, 2, 4, 6, 8, 10, 12, 14};
static const std::vector<int> rowsSixteenths = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Main theme over Am F C G, and the answering theme over F G Em Am.
static const char* themeA =
    "0:E-5:3 3:E-5:3 6:D-5:2 8:C-5:2 10:D-5:2 12:E-5:4 "
    "16:C-5:3 19:C-5:3 22:A-4:2 24:C-5:2 26:D-5:2 28:C-5:4 "
    "32:E-5:3 35:E-5:3 38:G-5:2 40:E-5:2 42:D-5:2 44:C-5:4 "
    "48:D-5:3 51:D-5:3 54:B-4:2 56:D-5:4 60:G-5:4/";
static const char* themeB =
    "0:A-5:6 6:G-5:2 8:F-5:6 14:E-5:2 "
    "16:D-5:6 22:E-5:2 24:F-5:4 28:G-5:4 "
    "32:G-5:6 38:E-5:2 40:B-4:6 46:D-5:2 "
    "48:C-5:6 54:B-4:2 56:A-4:8";
// Slow bell lines for the breakdown (F G Am Am) and the mirror (F C Dm Am,
// then F G Am Am): chord tones on the beats, a passing note between.
static const char* slowBreakdown = "0:A-4:8 8:C-5:8 16:D-5:8 24:B-4:8 32:C-5:8 40:E-5:8 48:A-5:16";
static const char* slowMirror =
    "0:A-4:8 8:C-5:4 12:F-5:4 16:E-5:8 24:G-5:8 32:F-5:8 40:D-5:4 44:A-4:4 48:C-5:8 56:E-5:8";
static const char* slowMirrorEnd = "0:C-5:8 8:A-4:8 16:B-4:8 24:D-5:8 32:E-5:8 40:C-5:8 48:A-4:16";
// Harmony a third under theme A for the climax.
static const char* themeAHarmony =
    "0:C-5:3 3:C-5:3 6:B-4:2 8:A-4:2 10:B-4:2 12:C-5:4 "
    "16:A-4:3 19:A-4:3 22:F-4:2 24:A-4:2 26:B-4:2 28:A-4:4 "
    "32:C-5:3 35:C-5:3 38:E-5:2 40:C-5:2 42:B-4:2 44:G-4:4 "
    "48:B-4:3 51:B-4:3 54:G-4:2 56:B-4:4 60:D-5:4";
static const char* themeBHarmony =
    "0:F-5:6 6:E-5:2 8:D-5:6 14:C-5:2 "
    "16:B-4:6 22:C-5:2 24:D-5:4 28:E-5:4 "
    "32:E-5:6 38:B-4:2 40:G-4:6 46:B-4:2 "
    "48:A-4:6 54:G#4:2 56:E-4:8";

inline Progression progMain() { return progression("Am", "F", "C", "G"); }
inline Progression progAnswer() { return progression("F", "G", "Em", "Am"); }

// Pattern 0: breakdown of the structure window; heartbeat kick, big pads.
inline Pattern patternBreakdown() {
    Pattern p{};
    const Progression prog = progression("F", "G", "Am", "Am");
    pads(p, prog, 30);
    bass(p, prog, bassLong, 36);
    kicks(p, kickHalf, 44, false);
    melody(p, slowBreakdown, chLead, insBell, 34, -1, 0);
    arpeggio(p, prog, rowsEighths, note("A-4"), 16, 6);
    riser(p, chRiser, 32, note("C-3"), 2, 2, 1);
    crash(p, 0, 42);
    return p;
}

// Pattern 1: the title. Pads breathe in, the pluck plays a syncopated figure.
inline Pattern patternTitle() {
    Pattern p{};
    const Progression prog = progMain();
    pads(p, prog, 24);
    for (int bar = 0; bar < 4; ++bar)  // each chord swells in: a breath a bar
        for (int r = 2; r < 14; r += 2)
            for (int k = 0; k < 3; ++k) effect(p, bar * 16 + r, chChord1 + k, 0xE, 0xA2);
    bass(p, prog, bassLong, 34);
    arpeggio(p, prog, rowsSyncopated, note("A-4"), 28, 8);
    for (int row = 34; row < 64; row += 4) put(p, row, chHat, note("C-6"), insHat, 8 + (row - 34) / 3);
    melody(p, "32:E-5:8 40:G-5:4 44:E-5:4 48:D-5:8 56:B-4:8", chLead, insBell, 26, -1, 0);
    riser(p, chRiser, 48, note("C-4"), 2, 3, 1);
    return p;
}

// Pattern 2: the beat arrives under the wireframe.
inline Pattern patternBeat() {
    Pattern p{};
    const Progression prog = progMain();
    crash(p, 0, 48);
    kicks(p, kickFour, 62, true);
    claps(p, 46, false);
    hats(p, 52, true, false);
    bass(p, prog, bassRolling, 44);
    pads(p, prog, 26);
    arpeggio(p, prog, rowsSyncopated, note("A-4"), 24, 6);
    snareFill(p, 56, 36);
    return p;
}

// Pattern 3: analysis and credits: the groove with the answering chords and
// the theme's first statement.
inline Pattern patternAnalysis() {
    Pattern p{};
    const Progression prog = progAnswer();
    kicks(p, kickFour, 60, false);
    claps(p, 44, true);
    hats(p, 52, true, true);
    bass(p, prog, bassRolling, 44);
    pads(p, prog, 22);
    melody(p, themeB, chLead, insLead, 46, chEcho, 16);
    arpeggio(p, prog, rowsEighths, note("A-4"), 18, 6);
    tomFill(p, 60, 34);
    return p;
}

// Pattern 4: the kicked chrome: pushed kicks, chord stabs, offbeat bass.
inline Pattern patternKicked() {
    Pattern p{};
    const Progression prog = progression("Am", "Am", "F", "G");
    crash(p, 0, 42);
    kicks(p, kickPush, 62, false);
    claps(p, 46, true);
    hats(p, 55, true, true);
    bass(p, prog, bassOffbeat, 46);
    stabs(p, prog, 22, {3, 6, 10});
    melody(p, "0:A-5:2 3:A-5:2 6:G-5:2 10:E-5:4 32:F-5:2 35:F-5:2 38:E-5:2 42:C-5:2 48:D-5:2 51:D-5:2 54:B-4:2 58:D-5:4",
           chLead, insLead, 40, chEcho, 14);
    snareFill(p, 60, 36);
    return p;
}

// Pattern 5: the build: F G E E, snare roll, riser, the kick doubles.
inline Pattern patternBuild() {
    Pattern p{};
    const Progression prog = progression("F", "G", "E", "E");
    kicks(p, kickFour, 58, false);
    for (int row = 50; row < 64; row += 2) put(p, row, chKick, note("C-4"), insKick, 48);
    snareBuild(p, 14, 50);
    hats(p, 46, false, true);
    bass(p, prog, bassPulse, 42);
    pads(p, prog, 26);
    for (int bar = 1; bar < 4; ++bar)  // the chords grow louder bar by bar
        for (int k = 0; k < 3; ++k) p.cells[bar * 16][chChord1 + k].volume = vol(26 + 6 * bar);
    arpeggio(p, prog, rowsSixteenths, note("E-4"), 14, 8);
    riser(p, chRiser, 0, note("C-3"), 4, 1, 1);
    padsRelease(p, 60);
    return p;
}

// Pattern 6: the flight's second half: answering theme over the full groove.
inline Pattern patternFlightAnswer() {
    Pattern p{};
    const Progression prog = progAnswer();
    crash(p, 0, 45);
    kicks(p, kickFour, 62, true);
    claps(p, 46, true);
    hats(p, 55, true, true);
    bass(p, prog, bassRolling, 46);
    pads(p, prog, 28);
    pump(p, 28);
    melody(p, themeB, chLead, insLead, 51, chEcho, 18);
    melody(p, themeBHarmony, chRiser, insBell, 20, -1, 0);
    arpeggio(p, prog, rowsSixteenths, note("A-4"), 14, 8);
    snareFill(p, 56, 34);
    return p;
}

// Pattern 7: the drop under the camera flight: the main theme.
inline Pattern patternFlight() {
    Pattern p{};
    const Progression prog = progMain();
    crash(p, 0, 50);
    kicks(p, kickFour, 62, false);
    claps(p, 46, false);
    hats(p, 55, true, true);
    bass(p, prog, bassRolling, 46);
    pads(p, prog, 28);
    pump(p, 28);
    melody(p, themeA, chLead, insLead, 51, chEcho, 18);
    arpeggio(p, prog, rowsSixteenths, note("A-4"), 14, 8);
    downSweep(p, chRiser, 0, 24, note("C-6"), 34);
    tomFill(p, 58, 32);
    return p;
}

// Pattern 8: the boot console: pedal bass and a lead that pulses upwards
// step by step, gated by tremor, into a roll at the end.
inline Pattern patternCountdown() {
    Pattern p{};
    const Progression prog = progression("Am", "Am", "F", "E");
    kicks(p, kickFour, 56, false);
    hats(p, 48, false, true);
    bass(p, prog, bassOffbeat, 42);
    pads(p, prog, 26);
    static const char* steps[] = {"A-4", "C-5", "E-5", "G-5", "A-5", "C-6", "B-5", "E-6"};
    for (int row = 0; row < rowCount; row += 2) {
        const int step = row / 8;
        if (row < 48 && row % 4) continue;
        put(p, row, chRiser, note(steps[step]), insLead, 30 + row / 3, 0x1D, 0x10);
    }
    for (int row = 0; row < rowCount; ++row)
        if (p.cells[row][chRiser].note == 0) effect(p, row, chRiser, 0x1D, 0x10);
    snareBuild(p, 10, 40);
    // The pluck flickers an octave up by arpeggio while the console types.
    arpeggio(p, prog, rowsEighths, note("A-4"), 16, 6);
    for (int row = 0; row < rowCount; ++row)
        if (p.cells[row][chArp].note) effect(p, row, chArp, 0x0, 0x0C);
    put(p, 48, chPerc, note("C-4"), insRiser, 4, 0x1, 3);
    for (int row = 49; row < 64; ++row) effect(p, row, chPerc, row % 2 ? 0xA : 0x1, row % 2 ? 0x20 : 3);
    return p;
}

// Patterns 9 and 10: the climax in the tunnel: both themes with harmony.
inline Pattern patternClimax(bool answer) {
    Pattern p{};
    const Progression prog = answer ? progAnswer() : progMain();
    crash(p, 0, 53);
    kicks(p, answer ? kickPush : kickFour, 63, answer);
    claps(p, 48, true);
    hats(p, 59, true, true);
    bass(p, prog, bassRolling, 48);
    pads(p, prog, 30);
    pump(p, 30);
    melody(p, answer ? themeB : themeA, chLead, insLead, 54, chEcho, 20);
    melody(p, answer ? themeBHarmony : themeAHarmony, chRiser, insLeadEcho, 24, -1, 0);
    arpeggio(p, prog, rowsSixteenths, note("A-5"), 14, 8);
    if (answer) snareFill(p, 56, 40);
    else tomFill(p, 60, 34);
    return p;
}

// Patterns 11 and 12: the calm mirror: pads, bell theme, soft pluck, no drums.
inline Pattern patternCalm(bool second) {
    Pattern p{};
    const Progression prog = second ? progression("F", "G", "Am", "Am") : progression("F", "C", "Dm", "Am");
    pads(p, prog, 26);
    bass(p, prog, bassLong, 32);
    melody(p, second ? slowMirrorEnd : slowMirror,
           chLead, insBell, 32, -1, 0);
    arpeggio(p, prog, rowsSyncopated, note("A-4"), 13, 3);
    if (second) riser(p, chRiser, 40, note("C-4"), 2, 2, 1);
    else crash(p, 0, 36);  // the climax rings out over the first calm bar
    return p;
}

// Pattern 13: the end screen: the beat comes back softly for a last theme.
inline Pattern patternOutro() {
    Pattern p{};
    const Progression prog = progMain();
    kicks(p, kickFour, 50, false);
    claps(p, 34, false);
    hats(p, 38, false, true);
    bass(p, prog, bassRolling, 38);
    pads(p, prog, 28);
    melody(p, themeA, chLead, insLead, 40, chEcho, 14);
    tomFill(p, 60, 28);
    return p;
}

// Pattern 14: the last chord rings out and everything fades to silence.
inline Pattern patternEnd() {
    Pattern p{};
    crash(p, 0, 56);
    put(p, 0, chKick, note("C-4"), insKick, 62);
    put(p, 0, chBass, note("A-1"), insSub, 48);
    const Progression prog = progression("Am", "Am", "Am", "Am");
    for (int k = 0; k < 3; ++k) put(p, 0, chChord1 + k, noteAbove(prog.bars[0].tones[k], note("D#4")), insPad, 36);
    put(p, 0, chLead, note("A-4"), insLead, 34);
    put(p, 0, chEcho, note("E-5"), insLeadEcho, 16);
    for (int i = 0; i < 4; ++i) put(p, i * 6, chArp, note("A-5") - 12 * (i % 2), insBell, 30 - i * 6);
    keyOff(p, 12, chLead);
    keyOff(p, 14, chEcho);
    keyOff(p, 24, chBass);
    padsRelease(p, 28);
    return p;
}

// ---- the module --------------------------------------------------------------------

// BPM 139 on the first row of every pattern, in the first channel whose
// effect column is free there.
inline void setBpm(Pattern& p) {
    for (int ch = channelCount - 1; ch >= 0; --ch) {
        Cell& c = p.cells[0][ch];
        if (c.effect == 0 && c.param == 0) {
            c.effect = 0xF;
            c.param = 139;
            return;
        }
    }
}

// Each sample's own volume becomes the one its notes ask for most often, and
// those notes drop their volume byte: a note with an instrument starts at the
// sample's volume anyway, and the song is a few hundred bytes shorter.
inline void useDefaultVolumes(Module& m) {
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        int count[256] = {};
        for (const Pattern& p : m.patterns)
            for (const auto& row : p.cells)
                for (const Cell& c : row)
                    if (c.note && c.note != keyOffNote && c.instrument == i + 1 && c.volume) ++count[c.volume];
        int best = 0;
        for (int v = 0x10; v <= 0x50; ++v)
            if (count[v] > count[best]) best = v;
        if (!best) continue;
        m.instruments[i].sample.volume = static_cast<uint8_t>(best - 0x10);
        for (Pattern& p : m.patterns)
            for (auto& row : p.cells)
                for (Cell& c : row)
                    if (c.note && c.note != keyOffNote && c.instrument == i + 1 && c.volume == best) c.volume = 0;
    }
}

inline Module composeSong() {
    Module m;
    m.name = "zyn soundtrack";
    m.orders = {1, 1, 2, 2, 3, 3, 4, 4, 0, 5, 7, 7, 6, 6, 8, 8, 9, 9, 10, 10, 11, 12, 13, 14, 15};
    m.patterns = {patternBreakdown(),  patternTitle(),     patternBeat(),     patternAnalysis(),
                  patternKicked(),     patternBuild(),     patternFlightAnswer(), patternFlight(),
                  patternCountdown(),  patternClimax(false), patternClimax(true), patternCalm(false),
                  patternCalm(true),   patternOutro(),     patternEnd()};
    for (Pattern& p : m.patterns) {
        // Held sounds last until told: every pattern ends what the last one
        // left sounding on the channels that hold notes (not on the channels
        // the pictures follow, where a key off would count as a beat).
        for (int ch : {chBass, chChord1, chChord2, chChord3, chLead, chRiser, chPerc, chEcho}) keyOff(p, 0, ch);
        setBpm(p);
    }
    m.instruments = makeInstruments();
    useDefaultVolumes(m);
    return m;
}

}  // namespace song
