// The emulator a test program runs under: the ARM builds' tests run their
// programs through qemu's user-mode emulator and name it in
// ZYN_TEST_EMULATOR (qemu-aarch64, qemu-arm). This machine does not run a
// foreign program by itself (that would take a binfmt_misc entry, which is
// machine-wide), so a test that starts another program of its build starts
// it through the emulator. Null when the test runs natively.
#pragma once
#include <cstdlib>

inline const char* testEmulator() {
    const char* name = std::getenv("ZYN_TEST_EMULATOR");
    return name && *name ? name : nullptr;
}
