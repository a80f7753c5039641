// How the run ends: the one record and the quit signals' flags.
#include "platform/run_end/run_end.h"
#include "platform/run_end/run_end_backend.h"

#include <atomic>

namespace {
RunEnd runEndState;
// Set by the system's quit signals, which may touch nothing else: signalled
// until the pump takes it as its Quit event, seen until the program ends.
struct QuitFlags {
    std::atomic<bool> signalled{false};
    std::atomic<bool> seen{false};
};
QuitFlags quitFlags;
} // namespace

const char* endReasonName(EndReason reason) {
    switch (reason) {
    case EndReason::End: return "end";
    case EndReason::Escape: return "escape";
    case EndReason::Close: return "close";
    case EndReason::Signal: return "signal";
    case EndReason::Failure: return "failure";
    case EndReason::None: break;
    }
    return "none";
}

const RunEnd& runEnd() { return runEndState; }

void noteEndReason(EndReason reason) {
    if (runEndState.reason == EndReason::None)
        runEndState.reason = reason;
}

void requestQuit() { runEndState.quitRequested = true; }
void setQuitRequested(bool requested) { runEndState.quitRequested = requested; }
void setLoopDone(bool done) { runEndState.loopDone = done; }
void resetRunEnd() { runEndState = RunEnd{}; }

void signalQuit() {
    quitFlags.signalled.store(true);
    quitFlags.seen.store(true);
}

bool quitSignalPending() { return quitFlags.seen.load(); }
bool takeQuitSignal() { return quitFlags.signalled.exchange(false); }

void installQuitSignals() { runEndOps.installQuitSignals(); }
