// Child processes on Linux (the video encoder, the processes of a split
// recording): fork and exec into a group of their own that dies with this
// process (PR_SET_PDEATHSIG), fed and read through pipes that never block
// without a deadline (poll), ended TERM then KILL; stderr kept in a memfd.
// The program's own file from /proc/self/exe, the memory from /proc/meminfo.
// Lacks: nothing the show asks of it.
#include "platform/child_process/child_process_backend.h"
#include "platform/display/display.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

struct ChildSystem {
    int input = -1;  // write end of the child's stdin (ChildPipe::Input)
    int output = -1; // read end of the child's stdout (ChildPipe::Output)
    int errors = -1; // what it wrote to stderr
    ~ChildSystem() {
        for (int fd : {input, output, errors})
            if (fd >= 0)
                close(fd);
    }
};

namespace {
using Clock = std::chrono::steady_clock;

void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// The child's record, made on first use so that a ChildProcess never started
// can still be stopped and released.
ChildSystem& systemOf(ChildProcess& child) {
    if (!child.system)
        child.system = std::make_shared<ChildSystem>();
    return *child.system;
}

// Reaps the child if it has ended; its wait status in status.
bool reaped(ChildProcess& child, int& status) {
    if (child.pid <= 0)
        return true;
    pid_t r = waitpid(child.pid, &status, WNOHANG);
    if (r == child.pid || (r < 0 && errno == ECHILD)) {
        child.pid = -1;
        return true;
    }
    return false;
}

// Waits up to ms for the child to end.
bool reapedWithin(ChildProcess& child, int ms, int& status) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!reaped(child, status)) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
} // namespace

namespace {
namespace posix {

bool startChild(ChildProcess& child, const std::vector<std::string>& args, ChildPipe pipe, std::string& error) {
    child = ChildProcess{};
    ChildSystem& sys = systemOf(child);
    int pipeFds[2], report[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    sys.errors = memfd_create("child-stderr", MFD_CLOEXEC);
    // A child that dies must show up as a failed write, not kill the show.
    std::signal(SIGPIPE, SIG_IGN);
    const bool feeding = pipe == ChildPipe::Input;
    const int childEnd = feeding ? pipeFds[0] : pipeFds[1];
    const int ownEnd = feeding ? pipeFds[1] : pipeFds[0];
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127); // the parent died before the line above
        int null = open("/dev/null", O_RDWR);
        dup2(childEnd, feeding ? 0 : 1);
        dup2(null, feeding ? 1 : 0);
        if (sys.errors >= 0)
            dup2(sys.errors, 2);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], argv.data());
        int err = errno;
        (void)!write(report[1], &err, sizeof err);
        _exit(127);
    }
    close(childEnd);
    close(report[1]);
    int err = pid < 0 ? errno : 0;
    if (pid > 0) {
        // Closed on a successful exec; the errno of a failed one otherwise.
        ssize_t n;
        while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        if (n != sizeof err)
            err = 0;
    }
    close(report[0]);
    if (err != 0) {
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        close(ownEnd);
        closeFd(sys.errors);
        error = args[0] + ": " + std::strerror(err);
        return false;
    }
    child.pid = pid;
    if (feeding) {
        sys.input = ownEnd;
        fcntl(ownEnd, F_SETFL, O_NONBLOCK);
        fcntl(ownEnd, F_SETPIPE_SZ, 1 << 20); // fewer wake-ups per frame; a hint
    } else {
        sys.output = ownEnd;
    }
    return true;
}

bool writeToChild(ChildProcess& child, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    const int input = systemOf(child).input;
    auto lastProgress = Clock::now();
    while (bytes > 0) {
        if (quitSignalPending()) {
            child.interrupted = true;
            return false;
        }
        ssize_t n = write(input, p, bytes);
        if (n > 0) {
            p += n;
            bytes -= static_cast<size_t>(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false; // the child has gone
        if (Clock::now() - lastProgress > std::chrono::seconds(childStallSeconds)) {
            child.stalled = true;
            return false;
        }
        pollfd fd{input, POLLOUT, 0};
        poll(&fd, 1, 50);
    }
    return true;
}

int64_t readFromChild(ChildProcess& child, void* buffer, size_t bytes, int waitMs) {
    const int output = systemOf(child).output;
    if (output < 0)
        return -1;
    pollfd fd{output, POLLIN, 0};
    if (poll(&fd, 1, std::max(0, waitMs)) <= 0)
        return 0;
    ssize_t got = read(output, buffer, bytes);
    if (got < 0 && errno == EINTR)
        return 0;
    return got > 0 ? got : -1;
}

void waitForChildren(const std::vector<ChildProcess*>& children, int waitMs, std::vector<bool>& ready) {
    std::vector<pollfd> fds;
    for (ChildProcess* child : children)
        fds.push_back(pollfd{systemOf(*child).output, POLLIN, 0});
    ready.assign(children.size(), false);
    if (poll(fds.data(), fds.size(), std::max(0, waitMs)) <= 0)
        return;
    for (size_t k = 0; k < fds.size(); ++k)
        ready[k] = (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void closeChildOutput(ChildProcess& child) { closeFd(systemOf(child).output); }

void askChildToStop(const ChildProcess& child) {
    if (child.pid > 0)
        kill(-child.pid, SIGTERM);
}

void stopChild(ChildProcess& child, int graceMs) {
    closeFd(systemOf(child).input);
    closeFd(systemOf(child).output);
    int status = 0;
    if (child.pid > 0) {
        kill(-child.pid, SIGTERM);
        if (!reapedWithin(child, std::max(0, graceMs), status)) {
            kill(-child.pid, SIGKILL);
            while (child.pid > 0 && waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            child.pid = -1;
        }
    }
}

int finishChild(ChildProcess& child, int waitSeconds) {
    closeFd(systemOf(child).input);
    closeFd(systemOf(child).output);
    const pid_t group = child.pid;
    int status = 0;
    const auto until = Clock::now() + std::chrono::seconds(waitSeconds);
    while (!reaped(child, status)) {
        if (quitSignalPending() || Clock::now() >= until) {
            child.interrupted = quitSignalPending();
            posix::stopChild(child, childGraceMs);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (group > 0)
        kill(-group, SIGKILL); // whatever it left running in its group
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string childMessage(const ChildProcess& child) {
    const int errors = child.system ? child.system->errors : -1;
    if (errors < 0)
        return "";
    struct stat st {};
    if (fstat(errors, &st) != 0 || st.st_size <= 0)
        return "";
    const off_t keep = std::min<off_t>(st.st_size, 16384);
    std::string text(static_cast<size_t>(keep), '\0');
    ssize_t got = pread(errors, text.data(), text.size(), st.st_size - keep);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return lastMeaningfulLine(text);
}

void releaseChild(ChildProcess& child) {
    posix::stopChild(child, childGraceMs);
    closeFd(systemOf(child).errors);
}

std::string ownProgramPath(std::string& error) {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        error = std::strerror(errno);
        return "";
    }
    path[n] = '\0';
    return path;
}

uint64_t availableMemoryMegabytes() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    while (in >> key >> kb) {
        if (key == "MemAvailable:")
            return kb / 1024;
        in.ignore(1 << 10, '\n');
    }
    return 0;
}

void setChildEnvironmentDefault(const char* name, const std::string& value) { setenv(name, value.c_str(), 0); }

} // namespace posix
} // namespace

const ChildProcessBackendOps childProcessOps = {
    .startChild = posix::startChild,
    .writeToChild = posix::writeToChild,
    .readFromChild = posix::readFromChild,
    .waitForChildren = posix::waitForChildren,
    .closeChildOutput = posix::closeChildOutput,
    .askChildToStop = posix::askChildToStop,
    .stopChild = posix::stopChild,
    .finishChild = posix::finishChild,
    .childMessage = posix::childMessage,
    .releaseChild = posix::releaseChild,
    .ownProgramPath = posix::ownProgramPath,
    .availableMemoryMegabytes = posix::availableMemoryMegabytes,
    .setChildEnvironmentDefault = posix::setChildEnvironmentDefault,
};
