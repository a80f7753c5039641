// Measures what a listener hears against the show's own clock, for the
// end-to-end sound test (tests/e2e/heard_sound.sh).
//
//   sound_lag stamp RAW
//       Copies standard input (raw 16-bit stereo at 44100 Hz, as a sound
//       server's recorder writes it) to RAW, and to RAW.stamps one line per
//       read: the frames recorded so far and the monotonic clock in ms (modulo
//       2^32, as the show's clock) when the read returned. The last frame of a
//       read was heard no later than that.
//   sound_lag align REF.wav RAW MUSICSTART SECONDS [FADEMS]
//       Finds where the recording RAW lies in the reference REF.wav (the song
//       as --export-wav writes it) by cross-correlation, checks that SECONDS of
//       it after the sound starts match the reference sample for sample (the
//       first FADEMS may be a fade-in: there each sample has the sign of the
//       reference's and at most its size, rising from silence no faster than
//       a straight line over FADEMS, so that the start does not click), and
//       prints the lag of the sound behind the picture's clock: the show's
//       clock read MUSICSTART when its demo time was 0, so song frame f
//       belongs to MUSICSTART + f / 44.1 ms.
//       The first frame of sound was heard at the smallest of the bounds that
//       the reads of the next second give (frames 1/44100 s apart); reads
//       long before it do not count, since a recorder that lost frames under
//       load would shift them.
//       Status 0 when the match holds, 1 otherwise.
//   sound_lag watch MARK
//       Reads standard input (a recorder's raw 16-bit stereo) to its end. When
//       the first sound comes (a sample that is not zero), writes MARK: the
//       wall clock in ns (as `date +%s%N`). At the end prints how well the
//       machine let the recorder read from then on: "longest_gap_ms=N
//       starved_ms=M", the longest time between two reads and the sum of the
//       time past 100 ms in every gap (a recorder asking for 10 ms reads every
//       10 ms or so when it gets the processor).
//       Status 0 when sound came, 1 when none did.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double rate = 44100.0;

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int stamp(const char* rawPath) {
    FILE* out = std::fopen(rawPath, "wb");
    FILE* stamps = std::fopen((std::string(rawPath) + ".stamps").c_str(), "w");
    if (!out || !stamps) {
        std::perror(rawPath);
        return 1;
    }
    std::vector<char> buffer(1 << 16);
    uint64_t bytes = 0;
    for (;;) {
        ssize_t n = read(0, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        double now = std::fmod(monotonicMs(), 4294967296.0);
        bytes += static_cast<uint64_t>(n);
        std::fprintf(stamps, "%llu %.3f\n", static_cast<unsigned long long>(bytes / 4), now);
        std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out);
    }
    std::fclose(out);
    std::fclose(stamps);
    if (bytes == 0) {
        std::fprintf(stderr, "sound_lag: nothing was recorded\n");
        return 1;
    }
    return 0;
}

// ---- watch ------------------------------------------------------------------------

int watch(const char* markPath) {
    std::vector<char> buffer(1 << 14);
    bool heard = false;
    double lastMs = 0, longestMs = 0, starvedMs = 0;
    for (;;) {
        ssize_t n = read(0, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        const double now = monotonicMs();
        if (heard) {
            const double gap = now - lastMs;
            longestMs = std::max(longestMs, gap);
            starvedMs += std::max(0.0, gap - 100.0);
        } else {
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[static_cast<size_t>(i)] != 0) {
                    timespec wall{};
                    clock_gettime(CLOCK_REALTIME, &wall);
                    const std::string part = std::string(markPath) + ".part";
                    if (FILE* mark = std::fopen(part.c_str(), "w")) {
                        std::fprintf(mark, "%lld%09ld\n", static_cast<long long>(wall.tv_sec), wall.tv_nsec);
                        std::fclose(mark);
                        std::rename(part.c_str(), markPath); // never seen half written
                    }
                    heard = true;
                    break;
                }
        }
        lastMs = now;
    }
    std::printf("longest_gap_ms=%.0f starved_ms=%.0f\n", longestMs, starvedMs);
    return heard ? 0 : 1;
}

// ---- align ---------------------------------------------------------------------

std::vector<int16_t> readFile(const char* path) {
    std::vector<int16_t> samples;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return samples;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    samples.resize(static_cast<size_t>(size) / 2);
    size_t got = std::fread(samples.data(), 2, samples.size(), f);
    samples.resize(got);
    std::fclose(f);
    return samples;
}

// The 16-bit stereo frames of a WAV file's data chunk.
bool readWav(const char* path, std::vector<int16_t>& frames) {
    std::vector<int16_t> all = readFile(path);
    const char* bytes = reinterpret_cast<const char*>(all.data());
    size_t size = all.size() * 2;
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    for (size_t at = 12; at + 8 <= size;) {
        uint32_t length = 0;
        std::memcpy(&length, bytes + at + 4, 4);
        if (std::memcmp(bytes + at, "data", 4) == 0) {
            size_t end = std::min(size, at + 8 + length);
            frames.assign(all.begin() + static_cast<long>((at + 8) / 2), all.begin() + static_cast<long>(end / 2));
            return true;
        }
        at += 8 + length + (length & 1);
    }
    return false;
}

using Complex = std::complex<double>;

void fft(std::vector<Complex>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        double angle = 2 * M_PI / static_cast<double>(length) * (inverse ? 1 : -1);
        Complex step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += length) {
            Complex w(1);
            for (size_t k = 0; k < length / 2; ++k) {
                Complex u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

// A difference of two clock readings, wrapped as the show's 32-bit clock wraps.
double wrappedMs(double ms) {
    ms = std::fmod(ms, 4294967296.0);
    if (ms >= 2147483648.0)
        ms -= 4294967296.0;
    if (ms < -2147483648.0)
        ms += 4294967296.0;
    return ms;
}

size_t frameCount(const std::vector<int16_t>& s) { return s.size() / 2; }
double mono(const std::vector<int16_t>& s, size_t frame) { return s[2 * frame] + s[2 * frame + 1]; }

// The reference frame that recording frame probeAt matches, by normalised
// cross-correlation of probeLength frames against the reference frames from
// `from` on, `span` of them.
long bestMatch(const std::vector<int16_t>& fullRef, const std::vector<int16_t>& rec, size_t probeAt,
               size_t probeLength, size_t from, size_t span) {
    from = std::min(from, frameCount(fullRef));
    span = std::min(span, frameCount(fullRef) - from);
    const std::vector<int16_t> ref(fullRef.begin() + static_cast<long>(2 * from),
                                   fullRef.begin() + static_cast<long>(2 * (from + span)));
    const size_t refFrames = span;
    size_t n = 1;
    while (n < refFrames + probeLength)
        n <<= 1;
    std::vector<Complex> a(n), b(n);
    for (size_t i = 0; i < refFrames; ++i)
        a[i] = mono(ref, i);
    for (size_t i = 0; i < probeLength; ++i)
        b[i] = mono(rec, probeAt + i);
    fft(a, false);
    fft(b, false);
    for (size_t i = 0; i < n; ++i)
        a[i] *= std::conj(b[i]);
    fft(a, true);
    // Running energy of the reference under the probe, for the normalisation.
    std::vector<double> energy(refFrames + 1, 0.0);
    for (size_t i = 0; i < refFrames; ++i)
        energy[i + 1] = energy[i] + mono(ref, i) * mono(ref, i);
    long best = -1;
    double bestScore = 0;
    for (size_t lag = 0; lag + probeLength <= refFrames; ++lag) {
        double e = energy[lag + probeLength] - energy[lag];
        if (e <= 0)
            continue;
        double score = a[lag].real() / std::sqrt(e);
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<long>(lag);
        }
    }
    return best < 0 ? best : best + static_cast<long>(from);
}

int align(int argc, char** argv) {
    std::vector<int16_t> ref, rec = readFile(argv[3]);
    if (!readWav(argv[2], ref)) {
        std::fprintf(stderr, "sound_lag: %s is not a 16-bit WAV file\n", argv[2]);
        return 1;
    }
    const uint32_t musicStart = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const size_t checked = static_cast<size_t>(std::atof(argv[5]) * rate);
    const size_t fadeFrames = argc > 6 ? static_cast<size_t>(std::atof(argv[6]) * rate / 1000.0) : 0;
    const size_t recFrames = frameCount(rec);

    size_t first = 0; // the recording's first frame of sound
    while (first < recFrames && rec[2 * first] == 0 && rec[2 * first + 1] == 0)
        ++first;
    // When the recording's frame 0 would have been heard, were the frames
    // from it to the sound all there: from the reads of the second after the
    // first sound.
    double origin = 1e300;
    if (FILE* stamps = std::fopen((std::string(argv[3]) + ".stamps").c_str(), "r")) {
        unsigned long long frames = 0;
        double ms = 0;
        while (std::fscanf(stamps, "%llu %lf", &frames, &ms) == 2)
            if (frames >= first && frames <= first + static_cast<size_t>(rate))
                origin = std::min(origin, ms - static_cast<double>(frames) * 1000.0 / rate);
        std::fclose(stamps);
    }
    if (origin > 1e299) {
        std::fprintf(stderr, "sound_lag: %s.stamps holds no read of the first second of sound\n", argv[3]);
        return 1;
    }
    const size_t probeLength = 32768;
    const size_t probeAt = first + 4410; // past any fade-in
    if (probeAt + probeLength > recFrames || first + checked > recFrames) {
        std::fprintf(stderr, "sound_lag: the recording holds %.2f s of sound, %.2f s are needed\n",
                     (recFrames - std::min(first, recFrames)) / rate, (checked + 4410) / rate);
        return 1;
    }
    // The search covers 8 s of the reference around where a sound in step
    // with the picture would lie; the correlation finds the exact place.
    const double gap = wrappedMs(origin - musicStart); // ms from demo time 0 to the first frame recorded
    const double inStep = static_cast<double>(probeAt) + gap * rate / 1000.0;
    const double margin = 4 * rate;
    const size_t from = inStep > margin ? static_cast<size_t>(inStep - margin) : 0;
    long match = bestMatch(ref, rec, probeAt, probeLength, from, static_cast<size_t>(2 * margin) + probeLength);
    if (match < 0) {
        std::fprintf(stderr, "sound_lag: the recording matches nothing in the reference\n");
        return 1;
    }
    // Recording frame k holds reference frame k - offset.
    const long offset = static_cast<long>(probeAt) - match;
    const long refFirst = static_cast<long>(first) - offset;
    if (refFirst < 0 || static_cast<size_t>(refFirst) + checked > frameCount(ref)) {
        std::fprintf(stderr, "sound_lag: the match lies outside the reference\n");
        return 1;
    }

    size_t wrong = 0, firstWrong = 0, fadeWrong = 0, silentWrong = 0;
    for (size_t k = first; k < first + checked; ++k) {
        for (int c = 0; c < 2; ++c) {
            int heard = rec[2 * k + c], want = ref[2 * (k - offset) + c];
            if (k < first + fadeFrames) {
                // A ramp from silence: never above the line from 0 to the
                // reference's level (a little slack, since the first frames
                // of a ramp may round to 0 and so begin the sound later).
                const long ramp = std::labs(want) * static_cast<long>(k - first + 1 + 16) /
                                  static_cast<long>(fadeFrames);
                if (std::abs(heard) > std::abs(want) || std::labs(heard) > ramp + 1 ||
                    (heard && (heard < 0) != (want < 0)))
                    ++fadeWrong;
            } else if (heard != want) {
                if (!wrong)
                    firstWrong = k;
                ++wrong;
                silentWrong += heard == 0;
            }
        }
    }
    // The silent frames before the first sound are the reference's too when
    // they lie inside it: a song that begins quietly starts earlier.
    const double wrappedLag = gap + static_cast<double>(offset) * 1000.0 / rate;
    double laterMs = 0;
    std::printf("sound starts at song frame %ld (%.3f ms); %.2f s compared, %zu samples differ", refFirst,
                refFirst * 1000.0 / rate, checked / rate, wrong);
    if (wrong) {
        // A gap in the sound moves everything after it: how far?
        std::printf(" (the first %.3f s after the start", (firstWrong - first) / rate);
        size_t at = firstWrong + 22050;
        if (at + probeLength <= recFrames) {
            long again = bestMatch(ref, rec, at, probeLength, static_cast<size_t>(static_cast<long>(at) - offset) - 22050,
                                   44100 + probeLength);
            if (again >= 0) {
                laterMs = (static_cast<long>(at) - again - offset) * 1000.0 / rate;
                std::printf("; after it the sound is %.1f ms later", laterMs);
            }
        }
        std::printf(")");
    }
    std::printf(", %zu fade-in samples too loud; first sample %d %d; lag behind the picture %.1f ms\n", fadeWrong,
                rec[2 * first], rec[2 * first + 1], wrappedLag);
    // later_ms: how much later the sound is after the first wrong sample (0
    // when it is not known); silent: how many of the wrong samples are 0.
    std::printf("lag_ms=%.1f start_frame=%ld later_ms=%.1f silent=%zu wrong=%zu\n", wrappedLag, refFirst, laterMs,
                silentWrong, wrong + fadeWrong);
    return wrong + fadeWrong == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "stamp") == 0)
        return stamp(argv[2]);
    if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "align") == 0)
        return align(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "watch") == 0)
        return watch(argv[2]);
    std::fprintf(stderr, "usage: sound_lag stamp RAW\n"
                         "       sound_lag watch MARK\n"
                         "       sound_lag align REF.wav RAW MUSICSTART SECONDS [FADEMS]\n");
    return 2;
}
