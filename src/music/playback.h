// What the main thread reads of the music: the row and order position of the
// block being heard, and the per-channel sync levels of the frame.
#pragma once
#include <cstdint>

uint8_t playingRow();
uint8_t playingOrder();

// 32 levels 0 ... 1: 1 on a note of the heard row, falling to 0 in 300 ms.
// They live in the show's pattern table (music/music_sync.h).
float (&syncLevels())[32];
// Updates the levels of the show's pattern table.
void updateMusicSync(uint32_t demoTime, uint8_t row, uint8_t order);
