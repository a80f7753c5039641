// The show's 32 start-up textures, made in one fixed order during
// precalculation, and the "result" texture of the benchmark end screen.
#pragma once
#include <cstdint>

constexpr int startupTextureCount = 32;

// createCaptureTexture, reset 7, then the 32 recipes in order: 107 progress
// steps and 625 + 40 + 200 random draws. False, before anything is made,
// when no scalable font exists; startupTexturesError() says why.
bool makeStartupTextures();
const char* startupTexturesError();

// The recipe behind entry `index` of the set (0 ... 31): its key and the
// work it does, registration included. Benchmarks time them one by one.
const char* startupTextureKey(int32_t index);
void makeStartupTexture(int32_t index);

// Reset 1, the score text in the style of "2005." (64-pixel italic Arial),
// registered under "result". One progress step.
void makeResultTexture(const char* scoreText);
