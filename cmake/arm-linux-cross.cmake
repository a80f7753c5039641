# What both ARM toolchain files share: Debian's cross compiler of the triple
# ZYN_ARM_TRIPLE, the copies of the libraries for that architecture
# (./setup --for arm), and qemu's user-mode emulator (ZYN_ARM_EMULATOR) for
# the programs the build runs, the tests' among them; the build itself runs
# none. The includer sets CMAKE_SYSTEM_PROCESSOR and those two first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ZYN_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZYN_ARM_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZYN_ARM_TRIPLE})
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZYN_ARM_EMULATOR})
set(CMAKE_FIND_ROOT_PATH /usr/${ZYN_ARM_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config reads the architecture's folders alone, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZYN_ARM_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
