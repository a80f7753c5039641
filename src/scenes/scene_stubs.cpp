// Scene windows whose bodies are not built yet: they count their frame and
// draw nothing. Each scene source that lands takes its window out of here.
#include "frame/benchmark.h"
#include "scenes/scenes.h"

void sceneBody1() { ++benchCounts[1]; }
void sceneBody2() { ++benchCounts[2]; }
void sceneBody3() { ++benchCounts[3]; }
void sceneBody4() { ++benchCounts[4]; }
void sceneBody5() { ++benchCounts[5]; }
