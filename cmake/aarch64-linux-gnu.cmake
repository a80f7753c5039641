# Cross-builds zyn for Debian's arm64 (./build-arm uses it); the rest is
# arm-linux-cross.cmake's, shared with armhf.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZYN_ARM_TRIPLE aarch64-linux-gnu)
set(ZYN_ARM_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/arm-linux-cross.cmake)
