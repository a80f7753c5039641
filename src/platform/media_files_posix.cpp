// PNG through libpng, and children started with posix_spawn.
#include "platform/files.h"
#include "platform/media_files.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool writePngFile(const std::string& path, const uint8_t* rgba, int width, int height) {
    FILE* file = openFile(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // The fastest deflate: a recording writes thousands of frames (level 1
    // takes about two thirds of level 3's time for a tenth more bytes).
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    return std::fclose(file) == 0 && ok;
}

namespace {
// Starts args with one end of a fresh pipe as the child's stdin (readingChild
// false) or stdout (true); the other end goes to child.input or child.output.
// quiet sends a writing child's stdout to /dev/null; a reading child's stdin
// is /dev/null. A bare program name is looked up on PATH.
bool spawnWithPipe(ChildProcess& child, const std::vector<std::string>& args, bool readingChild, bool quiet,
                   std::string& error) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // A child that dies must show up as a failed write, not kill the show.
    std::signal(SIGPIPE, SIG_IGN);
    const int childEnd = readingChild ? pipeFds[1] : pipeFds[0];
    const int ownEnd = readingChild ? pipeFds[0] : pipeFds[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readingChild) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, childEnd, 1);
    } else {
        posix_spawn_file_actions_adddup2(&actions, childEnd, 0);
        if (quiet)
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A process group of its own: Ctrl-C at the terminal reaches only the
    // show, which then ends its children in order (an encoder that died of
    // the same signal would look like a full disk).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(childEnd);
    if (rc != 0) {
        close(ownEnd);
        error = args[0] + ": " + std::strerror(rc);
        return false;
    }
    child.pid = pid;
    (readingChild ? child.output : child.input) = ownEnd;
    return true;
}
} // namespace

bool startChild(ChildProcess& child, const std::vector<std::string>& args, bool quiet, std::string& error) {
    return spawnWithPipe(child, args, false, quiet, error);
}

bool startChildReading(ChildProcess& child, const std::vector<std::string>& args, std::string& error) {
    return spawnWithPipe(child, args, true, false, error);
}

int stopChild(ChildProcess& child) {
    if (child.pid > 0)
        kill(child.pid, SIGTERM);
    return finishChild(child);
}

bool writeToChild(ChildProcess& child, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = write(child.input, p, bytes);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

int finishChild(ChildProcess& child) {
    if (child.input >= 0)
        close(child.input);
    child.input = -1;
    if (child.output >= 0)
        close(child.output);
    child.output = -1;
    if (child.pid <= 0)
        return -1;
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    child.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runProgram(const std::vector<std::string>& args, bool quiet, std::string& error) {
    ChildProcess child;
    if (!startChild(child, args, quiet, error))
        return -1;
    return finishChild(child);
}
