// Private to src/platform/: the page's threads. The page runs the show on its
// one main thread (thread_web.cpp): a thread the show starts is a fiber that
// runs whenever the main thread waits, and the display's present waits for
// the browser's next frame.
#pragma once
#include <cstdint>

// Runs every started thread whose sleep is over, then returns (main thread).
void runWebThreads();
// Gives the browser its turn for up to ms (0: one turn of its event loop),
// running the started threads meanwhile, as sleepMs does on the main thread.
void yieldToBrowser(uint32_t ms);
