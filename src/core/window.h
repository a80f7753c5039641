// The show's screen: open it, pump its messages, tear it down.
#pragma once
#include "platform/display/display.h"

// quitRequested and the end reason are fields of the run's end
// (platform/run_end/run_end.h, which display.h brings).

// Opens the 800 x 600 surface with its current context and sets quitRequested
// to false. False on failure; displayError() names what failed.
bool openDisplay(const DisplaySettings& settings);

// Handles every waiting event, never waits. Escape and a close request take
// the teardown path (releaseDisplay); a quit from elsewhere only sets
// quitRequested, and the frame loop tears down itself.
void pumpMessages();

// The teardown: closes the surface and its context once, then sets
// quitRequested. A second call only sets quitRequested. GL calls made
// afterwards do nothing.
void releaseDisplay();

// Swap interval helpers: 0 during precalculation and in benchmark mode, 1
// during the show unless the command line says otherwise.
void swapDisplay(PresentKind kind = PresentKind::ShowFrame);
