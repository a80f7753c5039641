# 32-bit ARM: FreeType of the build's own, included by CMakeLists.txt in
# place of the system's. Debian's FreeType flattens curves by another method
# on 32-bit ARM than on x86-64 and aarch64 (ftgrays.c takes its DDA method
# only for SSE2 and 64-bit ARM), so 85 coverage bytes of 18 text textures
# would differ by 1. This one is Debian's source (./setup --for arm fetches
# it into the cache folder the web build reads too), with that choice made
# for 32-bit ARM as well, built by the same compiler as the show and linked
# into the program. Its symbols stay inside the program: fontconfig, which
# only finds the font files, keeps the system's FreeType.
include(ExternalProject)
include(GNUInstallDirs)
if(DEFINED ENV{ZYN_WEB_CACHE})
  set(cache $ENV{ZYN_WEB_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(cache $ENV{XDG_CACHE_HOME}/zyn-web)
else()
  set(cache $ENV{HOME}/.cache/zyn-web)
endif()
set(ZYN_FREETYPE_SOURCE ${cache}/freetype/src CACHE PATH
  "FreeType's Debian source, unpacked (./setup --for arm fetches it)")
if(NOT EXISTS ${ZYN_FREETYPE_SOURCE}/src/smooth/ftgrays.c)
  message(FATAL_ERROR "the 32-bit ARM build needs FreeType's source in ${ZYN_FREETYPE_SOURCE} (./setup --for arm fetches it)")
endif()
set(prefix ${CMAKE_CURRENT_BINARY_DIR}/freetype)
ExternalProject_Add(freetype_arm32
  PREFIX ${prefix}-build
  INSTALL_DIR ${prefix}
  # A copy, so that the patch never touches the cache.
  DOWNLOAD_COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZYN_FREETYPE_SOURCE} <SOURCE_DIR>
  PATCH_COMMAND ${CMAKE_COMMAND} -DFILE=<SOURCE_DIR>/src/smooth/ftgrays.c
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/freetype_dda_patch.cmake
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_INSTALL_LIBDIR=lib
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  BUILD_BYPRODUCTS ${prefix}/lib/libfreetype.a
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
file(MAKE_DIRECTORY ${prefix}/include/freetype2)
# Its gzip module takes the system's zlib, not a copy of its own.
find_package(ZLIB REQUIRED)
add_library(zynfreetype STATIC IMPORTED)
set_target_properties(zynfreetype PROPERTIES IMPORTED_LOCATION ${prefix}/lib/libfreetype.a
  INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include/freetype2 INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
# The Debian package says why it carries a FreeType (lintian's
# embedded-library).
install(FILES dist/lintian-overrides-armhf RENAME zyn DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
# Not exported from the program, so that fontconfig's calls go to the
# system's FreeType, as they would without this one.
set_target_properties(zynfreetype PROPERTIES INTERFACE_LINK_OPTIONS "LINKER:--exclude-libs,libfreetype.a")
