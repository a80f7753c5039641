// After start-up the show allocates nothing per frame: every frame of every
// window runs on what start-up made. This program replaces the global
// operator new and malloc's C++ twin to count the allocations made from the
// show's own code: a caller inside this executable. (The software GL driver
// compiles shaders with C++ of its own, from its own library, and is not
// counted.)
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/fixed_gl.h"
#include "music/audio_output.h"
#include "platform/clock/clock.h"
#include "show/startup.h"
#include "show/timeline.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

extern "C" char __executable_start;
extern "C" char etext;

namespace {
std::atomic<long> allocations{0};

bool inThisExecutable(const void* address) {
    return address >= static_cast<const void*>(&__executable_start) && address < static_cast<const void*>(&etext);
}

// The caller is in this executable and no frame of the call comes from the GL
// driver (which reaches template code instantiated here when it compiles a
// shader, and recompiles them as its cache turns over).
bool fromTheShow(const void* caller) {
    if (!inThisExecutable(caller))
        return false;
    void* frames[24];
    int n = backtrace(frames, 24);
    for (int i = 1; i < n; ++i) {
        Dl_info info{};
        if (!inThisExecutable(frames[i]) && dladdr(frames[i], &info) && info.dli_fname &&
            (std::strstr(info.dli_fname, "dri") || std::strstr(info.dli_fname, "LLVM") ||
             std::strstr(info.dli_fname, "libGL") || std::strstr(info.dli_fname, "libEGL")))
            return false;
    }
    return true;
}
} // namespace

void* operator new(std::size_t size) {
    if (fromTheShow(__builtin_return_address(0)))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The replaced new takes its memory from malloc, so free gives it back.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// On OpenGL 1.1 and through the fixed-function layer on OpenGL ES 3 (whose
// batches and array copies must keep what they grew to as well).
class FrameAllocations : public ::testing::TestWithParam<bool> {};

TEST_P(FrameAllocations, NoneAfterStartUp) {
    void* warm[1];
    backtrace(warm, 1); // its first call loads the unwinder, which allocates
    char name[] = "zyn";
    char* argv[] = {name, nullptr};
    ShowOptions options;
    options.shot = true; // the virtual clock and the capture device, no files
    options.shotPath = "/dev/null";
    options.headless = true; // off-screen, as every off-line run draws
    options.glEs = GetParam();
    readCommandLine(1, argv);
    ASSERT_TRUE(startShow(options));
    ASSERT_EQ(fixedGlRunning(), GetParam()) << "the show draws on another path than asked";
    // A warm-up pass over the same frames first: the software GL driver
    // compiles a shader (with C++ of its own) the first time it meets a state,
    // and a scene grows its buffers on its first frame.
    for (uint32_t t = 0; t < showLengthMs; t += 1000) {
        useVirtualClock(showClock().musicStart + t);
        audioStep();
        runFrame();
    }
    // A first pass makes sure this counting sees something at all.
    long probe = allocations.load();
    int* volatile probeInt = new int(1);
    delete probeInt;
    ASSERT_EQ(allocations.load(), probe + 1);
    long before = allocations.load();
    for (uint32_t t = 500; t < showLengthMs; t += 1000) { // between the warm-up's frames
        useVirtualClock(showClock().musicStart + t);
        audioStep();
        runFrame();
    }
    long during = allocations.load() - before;
    EXPECT_EQ(during, 0) << "C++ allocations during " << showLengthMs / 1000 << " frames";
    closeAudioOutput();
    releaseDisplay();
}

INSTANTIATE_TEST_SUITE_P(Gl, FrameAllocations, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& api) { return api.param ? "Es3" : "Gl11"; });
