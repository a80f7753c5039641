// SIGINT and SIGTERM end the show the way a quit message would. SIGPIPE is
// ignored: an output whose reader went away (zyn --shot 8000 - | head) fails
// its write with EPIPE, which the writer reports in its one line. Lacks:
// nothing the show asks of it.
#include "platform/run_end/run_end_backend.h"

#include <csignal>

namespace {
namespace posix {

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

} // namespace posix
} // namespace

const RunEndBackendOps runEndOps = {
    .installQuitSignals = posix::installQuitSignals,
};
