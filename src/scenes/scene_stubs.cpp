// Scene windows whose bodies are not built yet: they count their frame and
// draw nothing. Each scene source that lands takes its window out of here.
#include "frame/benchmark.h"
#include "scenes/scenes.h"

void sceneBody6() { ++benchCounts[6]; }
void sceneBody7() { ++benchCounts[7]; }
void sceneBody8() { ++benchCounts[8]; }
void sceneBody9() { ++benchCounts[9]; }
void sceneBody10() {}
