# Cross-builds the 32-bit Windows exe with Debian's MinGW-w64 (posix threads).
# Its maths is SSE2, never x87, so that it computes the 64-bit build's numbers;
# the stack is realigned at every entry because 32-bit Windows only keeps it
# 4-byte aligned (callbacks, thread starts) and SSE spills want 16.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZYN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZYN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZYN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZYN_MINGW_TRIPLE}-windres)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_FIND_ROOT_PATH /usr/${ZYN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
