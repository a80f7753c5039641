# Cross-builds the 64-bit Windows exe with Debian's MinGW-w64 (posix threads,
# so std::thread exists). ./build-windows uses it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZYN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZYN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZYN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZYN_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZYN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
