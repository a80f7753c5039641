// Until the player lands: the music stands at order 0, row 0, and nothing
// syncs. The player's sources replace this file.
#include "music/playback.h"

float syncLevel[32] = {};
uint8_t playingRow() { return 0; }
uint8_t playingOrder() { return 0; }
void updateMusicSync(uint32_t, uint8_t, uint8_t) {}
