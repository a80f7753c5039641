// Child processes in the browser: a page starts no other program, so a
// recording through an encoder, or split across processes, is refused with
// one line. The show, its shots and its report need none. Lacks: every
// child process.
#include "platform/child_process/child_process_backend.h"

struct ChildSystem {};

namespace {
namespace web {

bool startChild(ChildProcess& child, const std::vector<std::string>& args, ChildPipe, std::string& error) {
    child.pid = -1;
    error = "the browser starts no other program" + (args.empty() ? std::string() : " (" + args[0] + ")");
    return false;
}

bool writeToChild(ChildProcess&, const void*, size_t) { return false; }
int64_t readFromChild(ChildProcess&, void*, size_t, int) { return -1; }

void waitForChildren(const std::vector<ChildProcess*>& children, int, std::vector<bool>& ready) {
    ready.assign(children.size(), true);
}

void closeChildOutput(ChildProcess&) {}
void askChildToStop(const ChildProcess&) {}
void stopChild(ChildProcess& child, int) { child.pid = -1; }
int finishChild(ChildProcess& child, int) {
    child.pid = -1;
    return 1;
}
std::string childMessage(const ChildProcess&) { return "the browser starts no other program"; }
void releaseChild(ChildProcess& child) { child = ChildProcess{}; }

std::string ownProgramPath(std::string& error) {
    error = "the page's program has no path";
    return "";
}

// The heap may grow to what wasm32 addresses.
uint64_t availableMemoryMegabytes() { return 2048; }

void setChildEnvironmentDefault(const char*, const std::string&) {}

} // namespace web
} // namespace

const ChildProcessBackendOps childProcessOps = {
    .startChild = web::startChild,
    .writeToChild = web::writeToChild,
    .readFromChild = web::readFromChild,
    .waitForChildren = web::waitForChildren,
    .closeChildOutput = web::closeChildOutput,
    .askChildToStop = web::askChildToStop,
    .stopChild = web::stopChild,
    .finishChild = web::finishChild,
    .childMessage = web::childMessage,
    .releaseChild = web::releaseChild,
    .ownProgramPath = web::ownProgramPath,
    .availableMemoryMegabytes = web::availableMemoryMegabytes,
    .setChildEnvironmentDefault = web::setChildEnvironmentDefault,
};
