// The mixer. Sections: boundary distance, ramp set-up, frame loops, loop ends,
// mixVoice, conversion.
//
// Positions are 32.32 fixed point held as one 64-bit value (frame << 32 |
// fraction) while a voice is mixed; sample lengths stay below 2^30 frames, so
// signed 64-bit arithmetic never overflows, even a step past frame 0.
#include "music/mixer.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>

// 4.656119934e-10, the float of bits 0x2FFFF910, written as a hex literal
// (exact: 24 bits of mantissa) since not every library has std::bit_cast.
const float interpolationFactor = 0x1.fff22p-32f;
#if defined(__cpp_lib_bit_cast)
static_assert(std::bit_cast<uint32_t>(0x1.fff22p-32f) == 0x2FFFF910u);
#endif

namespace {

// ---- frame loops ------------------------------------------------------------------

inline float interpolate(const int16_t* s, int64_t pos) {
    int64_t p = pos >> 32;
    uint32_t fraction = static_cast<uint32_t>(pos);
    float w = static_cast<float>(fraction >> 1) * interpolationFactor;
    int32_t a = s[p], b = s[p + 1];
    return static_cast<float>(a) + w * static_cast<float>(b - a);
}

// Constant volumes: four frames per pass where SSE2 is there (the same
// single-precision operations in the same order as one frame at a time, so
// the sums are bit for bit those of the plain loop), two per pass otherwise.
int64_t mixSteady(const int16_t* s, int64_t pos, int64_t step, float left, float right, float* acc, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128 sides = _mm_setr_ps(left, right, left, right);
    const __m128 factor = _mm_set1_ps(interpolationFactor);
    for (; i + 4 <= n; i += 4) {
        const int64_t q0 = pos, q1 = q0 + step, q2 = q1 + step, q3 = q2 + step;
        pos = q3 + step;
        const int16_t* s0 = s + (q0 >> 32);
        const int16_t* s1 = s + (q1 >> 32);
        const int16_t* s2 = s + (q2 >> 32);
        const int16_t* s3 = s + (q3 >> 32);
        __m128i a = _mm_setr_epi32(s0[0], s1[0], s2[0], s3[0]);
        __m128i b = _mm_setr_epi32(s0[1], s1[1], s2[1], s3[1]);
        __m128i f = _mm_setr_epi32(static_cast<int32_t>(static_cast<uint32_t>(q0) >> 1),
                                   static_cast<int32_t>(static_cast<uint32_t>(q1) >> 1),
                                   static_cast<int32_t>(static_cast<uint32_t>(q2) >> 1),
                                   static_cast<int32_t>(static_cast<uint32_t>(q3) >> 1));
        __m128 w = _mm_mul_ps(_mm_cvtepi32_ps(f), factor);
        __m128 v = _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(w, _mm_cvtepi32_ps(_mm_sub_epi32(b, a))));
        __m128 first = _mm_mul_ps(_mm_unpacklo_ps(v, v), sides);
        __m128 second = _mm_mul_ps(_mm_unpackhi_ps(v, v), sides);
        _mm_storeu_ps(acc, _mm_add_ps(_mm_loadu_ps(acc), first));
        _mm_storeu_ps(acc + 4, _mm_add_ps(_mm_loadu_ps(acc + 4), second));
        acc += 8;
    }
#endif
    for (; i + 1 < n; i += 2) {
        float v0 = interpolate(s, pos);
        pos += step;
        float v1 = interpolate(s, pos);
        pos += step;
        acc[0] += v0 * left;
        acc[1] += v0 * right;
        acc[2] += v1 * left;
        acc[3] += v1 * right;
        acc += 4;
    }
    if (i < n) {
        float v = interpolate(s, pos);
        pos += step;
        acc[0] += v * left;
        acc[1] += v * right;
    }
    return pos;
}

// Ramped volumes: each frame uses the volume before its increment.
int64_t mixRamp(const int16_t* s, int64_t pos, int64_t step, float& left, float& right, float dl, float dr,
                float* acc, int n) {
    for (int i = 0; i < n; ++i) {
        float v = interpolate(s, pos);
        pos += step;
        acc[0] += v * left;
        acc[1] += v * right;
        left += dl;
        right += dr;
        acc += 2;
    }
    return pos;
}

// ---- loop ends ----------------------------------------------------------------------

// Returns false when the voice stops (a sample without a loop ran out).
bool reachBoundary(Voice& voice, const Sample& s, int64_t& pos) {
    int64_t loopStart = static_cast<int64_t>(s.loopStart) << 32;
    int64_t loopEnd = static_cast<int64_t>(s.loopStart + s.loopLength) << 32;
    int64_t loopLength = loopEnd - loopStart;
    if (s.loopType == 2) {
        if (pos >= loopEnd)
            pos -= ((pos - loopEnd) / loopLength + 1) * loopLength;
        return true;
    }
    if (s.loopType == 4) {
        // Reflect at the end moved past (one unit below the mirror point);
        // a step longer than the loop may need more than one reflection.
        for (int bounce = 0; bounce < 4096; ++bounce) {
            if (voice.direction == PlayDirection::Forward && pos >= loopEnd) {
                pos = 2 * loopEnd - pos - 1;
                voice.direction = PlayDirection::Backward;
            } else if (voice.direction == PlayDirection::Backward && pos <= loopStart) {
                pos = 2 * loopStart - pos - 1;
                voice.direction = PlayDirection::Forward;
            } else {
                break;
            }
        }
        // A reflection that lands exactly on frame 0 would step one unit
        // before the sample; a loop that cannot settle is held inside.
        if (pos < 0 || pos < loopStart - 1)
            pos = loopStart;
        if (pos > loopEnd - 1)
            pos = loopEnd - 1;
        return true;
    }
    voice.sample = nullptr;
    pos = 0;
    return false;
}

} // namespace

// ---- mixVoice ---------------------------------------------------------------------------

void mixVoice(Voice& voice, float* acc, int frames) {
    const Sample* sample = voice.sample;
    if (!sample)
        return;
    if (sample->data.empty() || sample->length == 0) {
        voice.sample = nullptr; // the empty sample plays nothing
        voice.position = voice.positionFraction = 0;
        return;
    }
    const int16_t* s = sample->data.data();
    const int32_t R = sequencer().rampFrames;
    int64_t pos = static_cast<int64_t>(voice.position) << 32 | voice.positionFraction;
    const int64_t step = static_cast<int64_t>(voice.stepInteger) << 32 | voice.stepFraction;
    const int64_t loopStart = static_cast<int64_t>(sample->loopStart) << 32;
    const int64_t loopEnd = static_cast<int64_t>(sample->loopStart + sample->loopLength) << 32;

    int left = frames;
    while (left > 0) {
        int n = left;
        bool boundary = false;

        // Boundary: frames until the position reaches the loop end (forward)
        // or the loop start (backward). One division per chunk, not a test per
        // frame. k is the least count with k steps >= the distance, taken on
        // the full 32.32 step.
        int64_t distance = voice.direction == PlayDirection::Backward ? pos - loopStart : loopEnd - pos;
        if (distance < 0)
            distance = 0;
        // (k <= n exactly when distance <= n steps, which spares the division
        // for a boundary out of reach.)
        if ((distance >> 32) < (int64_t{1} << 24) && distance <= step * n) {
            int64_t k = step > 0 ? (distance + step - 1) / step : 0;
            if (k <= n) {
                n = static_cast<int>(k);
                boundary = true;
            }
        }

        // Ramp: a target change restarts a ramp of R frames from the current volumes.
        float dl = 0, dr = 0;
        if (voice.rampFramesLeft != 0 && voice.targetLeft == voice.seenTargetLeft &&
            voice.targetRight == voice.seenTargetRight) {
            dl = voice.rampDeltaLeft;
            dr = voice.rampDeltaRight;
        } else {
            voice.seenTargetLeft = voice.targetLeft;
            voice.seenTargetRight = voice.targetRight;
            int curL = voice.currentLeft / 256, curR = voice.currentRight / 256;
            bool ramp = false;
            if (voice.targetLeft != curL) {
                dl = static_cast<float>(voice.targetLeft - curL) * volumeScale * (1.0f / static_cast<float>(R));
                ramp = true;
            }
            if (voice.targetRight != curR) {
                dr = static_cast<float>(voice.targetRight - curR) * volumeScale * (1.0f / static_cast<float>(R));
                ramp = true;
            }
            voice.rampDeltaLeft = dl;
            voice.rampDeltaRight = dr;
            voice.rampFramesLeft = ramp ? R : 0;
        }
        if (voice.rampFramesLeft != 0 && n >= voice.rampFramesLeft) {
            if (n > voice.rampFramesLeft)
                boundary = false; // the ramp ends first; the loop goes on after it
            n = voice.rampFramesLeft;
        }

        // Frames; a backward pass subtracts the step.
        const int64_t move = voice.direction == PlayDirection::Backward ? -step : step;
        if (voice.rampFramesLeft != 0) {
            float l = static_cast<float>(voice.currentLeft) * (1.0f / 256.0f) * volumeScale;
            float r = static_cast<float>(voice.currentRight) * (1.0f / 256.0f) * volumeScale;
            if (n > 0) {
                if (acc) {
                    pos = mixRamp(s, pos, move, l, r, dl, dr, acc, n);
                } else {
                    // The volumes step as mixRamp steps them, frame by frame.
                    pos += move * n;
                    for (int i = 0; i < n; ++i) {
                        l += dl;
                        r += dr;
                    }
                }
                voice.currentLeft = static_cast<int32_t>(std::nearbyint(l * 255.0f * 256.0f));
                voice.currentRight = static_cast<int32_t>(std::nearbyint(r * 255.0f * 256.0f));
            }
            voice.rampFramesLeft -= n;
            if (voice.rampFramesLeft == 0) {
                voice.rampDeltaLeft = voice.rampDeltaRight = 0;
                voice.currentLeft = voice.targetLeft * 256;
                voice.currentRight = voice.targetRight * 256;
            }
        } else if (voice.targetLeft == 0 && voice.targetRight == 0) {
            pos += move * n; // silent: the position moves, nothing is added
        } else if (acc) {
            pos = mixSteady(s, pos, move, static_cast<float>(voice.targetLeft) * volumeScale,
                            static_cast<float>(voice.targetRight) * volumeScale, acc, n);
        } else {
            pos += move * n;
        }
        if (acc)
            acc += 2 * n;
        left -= n;

        if (boundary && !reachBoundary(voice, *sample, pos))
            break;
    }
    voice.position = static_cast<uint32_t>(static_cast<uint64_t>(pos) >> 32);
    voice.positionFraction = static_cast<uint32_t>(pos);
}

void mixVoices(float* accumulator, int frames) {
    for (int i = 0; i < mixedVoiceCount; ++i) {
        Voice& v = sequencer().voices[i];
        if (!v.sample)
            continue;
        // A voice that a note start left behind and that has ramped out to
        // silence is dropped: it can only ever add zeros, and its channel
        // copies a whole voice over it before it sounds again.
        if (v.rampFramesLeft == 0 && v.targetLeft == 0 && v.targetRight == 0 && v.currentLeft == 0 &&
            v.currentRight == 0 && sequencer().channels[i % channelCountMax].voice != &v) {
            v.sample = nullptr;
            continue;
        }
        mixVoice(v, accumulator, frames);
    }
}

// ---- conversion -------------------------------------------------------------------------

void convertBlock(int16_t* pcm, const float* accumulator, int frames) {
    int i = 0;
#if defined(__SSE2__)
    // Four values at a time: cvtps rounds to nearest even in the default
    // rounding mode; the two clamp values are blended in by masks.
    const __m128 high = _mm_set1_ps(32767.5f), low = _mm_set1_ps(-32768.5f);
    const __m128i highValue = _mm_set1_epi32(32727), lowValue = _mm_set1_epi32(-32728);
    for (; i + 8 <= 2 * frames; i += 8) {
        __m128i r[2];
        for (int h = 0; h < 2; ++h) {
            __m128 x = _mm_loadu_ps(accumulator + i + 4 * h);
            __m128i v = _mm_cvtps_epi32(x);
            __m128i isHigh = _mm_castps_si128(_mm_cmpge_ps(x, high));
            __m128i isLow = _mm_castps_si128(_mm_cmplt_ps(x, low));
            v = _mm_or_si128(_mm_andnot_si128(isHigh, v), _mm_and_si128(isHigh, highValue));
            v = _mm_or_si128(_mm_andnot_si128(isLow, v), _mm_and_si128(isLow, lowValue));
            r[h] = v;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + i), _mm_packs_epi32(r[0], r[1]));
    }
#endif
    for (; i < 2 * frames; ++i) {
        float x = accumulator[i];
        int32_t v;
        if (x >= 32767.5f) // rounds to 32768 or more
            v = 32727;
        else if (x < -32768.5f) // rounds to -32769 or less
            v = -32728;
        else
            v = static_cast<int32_t>(std::nearbyint(x));
        pcm[i] = static_cast<int16_t>(v);
    }
}
