// Scene windows whose bodies are not built yet: they count their frame and
// draw nothing. Each scene source that lands takes its window out of here.
#include "frame/benchmark.h"
#include "scenes/scenes.h"

void sceneBody1() { ++benchCounts[1]; }
void sceneBody2() { ++benchCounts[2]; }
void sceneBody3() { ++benchCounts[3]; }
void sceneBody4() { ++benchCounts[4]; }
void sceneBody5() { ++benchCounts[5]; }
void sceneBody6() { ++benchCounts[6]; }
void sceneBody7() { ++benchCounts[7]; }
void sceneBody8() { ++benchCounts[8]; }
void sceneBody9() { ++benchCounts[9]; }
void sceneBody10() {}
