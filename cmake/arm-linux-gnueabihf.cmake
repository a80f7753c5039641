# Cross-builds zyn for Debian's armhf (./build-arm uses it); the rest is
# arm-linux-cross.cmake's, shared with arm64.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZYN_ARM_TRIPLE arm-linux-gnueabihf)
set(ZYN_ARM_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/arm-linux-cross.cmake)
