// SIGINT and SIGTERM end the show the way a quit message would.
#include "platform/run_end.h"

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
}
