// How the run ends, in one place for the whole process: the reason the report
// names, the request to stop that the pump and the teardown make, the frame
// loop's own end, and the quit signals (SIGINT and SIGTERM, a console's
// Ctrl-C on Windows) that every wait of the program looks at.
//
// It sits on the bottom floor because a signal arrives here; the show's
// floors above read and write it through these functions only.
#pragma once

// Why the run ended, for the report: the first reason seen wins.
// Failure: the run could not go on (for now: it ran out of memory).
enum class EndReason { None, End, Escape, Close, Signal, Failure };
const char* endReasonName(EndReason reason);

// Main thread only. The signals are apart (below): a handler may touch
// nothing but atomics.
struct RunEnd {
    EndReason reason = EndReason::None;
    // Escape, a close request, a quit or the teardown asked the run to end.
    bool quitRequested = false;
    // The frame loop stops after the frame that set it: a quit, or the end
    // of the timeline.
    bool loopDone = false;
};

const RunEnd& runEnd();
// Keeps the first reason; a later one changes nothing.
void noteEndReason(EndReason reason);
void requestQuit();
void setQuitRequested(bool requested);
void setLoopDone(bool done);
// Back to a run that has not begun to end (start-up and tests). A quit
// signal that has come stays: it holds until the program ends.
void resetRunEnd();

// ---- Quit signals ------------------------------------------------------------------

// Installs SIGINT and SIGTERM handlers (a console's Ctrl-C and close on
// Windows) that turn into a Quit event of the display's pump. They do not
// restart system calls: a blocking open or wait returns EINTR.
void installQuitSignals();
// From a signal handler (or Windows' console handler thread): only atomics.
void signalQuit();
// True from a SIGINT or SIGTERM until the program ends; the pump takes the
// Quit event once (takeQuitSignal), this stays, so that waits deep in a write
// can see it too.
bool quitSignalPending();
// True once for each signal that came since the last call: the pump's Quit.
bool takeQuitSignal();
