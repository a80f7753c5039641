// The mixer: voices into a float stereo accumulator, accumulator to 16-bit PCM.
// Frames are interleaved pairs; the first value of a frame belongs to
// targetLeft / currentLeft (panning 255).
#pragma once
#include "music/sequencer.h"

#include <cstdint>

// The interpolation weight factor: 4.656119934e-10, the float whose bits are
// 0x2FFFF910, a little under 2^-31, so (positionFraction / 2) times it stays
// below 0.99990.
extern const float interpolationFactor;
// 1/255 in single precision.
constexpr float volumeScale = 0.003921568393707275f;

// Adds one voice over frames accumulator frames; a voice without a sample adds
// nothing. Ramps every target change over sequencer.rampFrames frames, follows
// loops exactly at their ends, stops a sample without a loop at its end.
// With no accumulator (null) the voice moves on exactly as if it were mixed
// (position, direction, loops, ramps) and nothing is read or added: the
// forward sequencing of a show that starts late.
void mixVoice(Voice& voice, float* accumulator, int frames);
// Voices 0 ... 63 in index order; accumulator may be null, as above.
void mixVoices(float* accumulator, int frames);
// Rounds each of 2 frames floats to nearest (ties to even); above 32767 gives
// 32727 and below -32768 gives -32728, as the output has always been defined.
void convertBlock(int16_t* pcm, const float* accumulator, int frames);
