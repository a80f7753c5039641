# Cross-builds zyn for Debian's armhf with Debian's cross compiler and the
# armhf copies of the libraries (./setup --for arm). Programs the build runs,
# the tests' among them, go through qemu's user-mode emulator; the build
# itself runs none. ./build-arm uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZYN_ARM_TRIPLE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${ZYN_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZYN_ARM_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZYN_ARM_TRIPLE})
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
set(CMAKE_FIND_ROOT_PATH /usr/${ZYN_ARM_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config reads the armhf folders alone, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZYN_ARM_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
