// Hooks for tests, tools and benchmarks, in one place. The show never calls
// them, but for the checks an environment switch turns on (README,
// "Environment"). Each is defined on its own floor, beside what it changes.
#pragma once
#include "platform/display/display.h"

#include <cstdint>

// ---- platform ------------------------------------------------------------------------

// Pushes an event as if the system had sent it (the window backend queues it
// in SDL's own queue; headless keeps a small queue of its own).
void pushDisplayEvent(DisplayEvent event);
// An offset added to the real clock, to exercise the wrap.
void setClockOffsetForTests(uint32_t offset);

// ---- textures ------------------------------------------------------------------------

// Every progress step of the texture code goes through this one, which is
// the progress display's step unless a test or benchmark leaves the display
// out. Null gives the display's step back; returns the one it replaces.
using TextureProgressStep = void (*)();
TextureProgressStep setTextureProgressStep(TextureProgressStep step);
// Deletes every entry's GL texture and copies and empties the table, so a
// test or benchmark can make the set again from the start.
void releaseTextureStore();

// ---- scenes --------------------------------------------------------------------------

// Vertex arrays in place of per-vertex calls, with the same pixels (default);
// false draws with glBegin ... glEnd throughout (tests compare the two).
void setSceneVertexArrays(bool on);
// The full-size passes leave out the rows the letterbox bars cover (default);
// false draws every row (tests compare the two; ZYN_DRAW_HIDDEN_ROWS=1).
void setSceneSkipsHiddenRows(bool on);
// Called with every layer list a scene draws, before it is drawn (null: none).
void setSceneListHook(void (*hook)(int number, float time));

// ---- show ----------------------------------------------------------------------------

// Benchmark mode on or off without reading a command line (readCommandLine
// also seeds the random sequence).
void setBenchmarkModeForTest(bool on);
