# The toolchain of the web build (./build-web): Debian's emscripten, which
# works offline with Debian's LLVM. Its ports (SDL, FreeType, zlib) would be
# downloaded and are not used: FreeType comes built by ./build-web from
# Debian's source (ZYN_FREETYPE_PREFIX), everything else is the show's own.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node)
