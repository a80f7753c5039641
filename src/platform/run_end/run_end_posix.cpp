// SIGINT and SIGTERM end the show the way a quit message would. SIGPIPE is
// ignored: an output whose reader went away (zyn --shot 8000 - | head) fails
// its write with EPIPE, which the writer reports in its one line.
#include "platform/run_end/run_end.h"

#include <csignal>

namespace {
void onQuitSignal(int) { signalQuit(); }
} // namespace

void installQuitSignals() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}
