# The Debian package: `cpack --config BUILD/CPackConfig.cmake -G DEB -B DIR`
# (dist/pack.sh runs it; ./release builds the folder it reads) makes
# DIR/zyn_VERSION_ARCH.deb of what `cmake --install` puts under /usr, with
# the program stripped, plus what a Debian package carries beside it: the
# copyright file, the changelog and the manual page, both compressed
# (cmake/deb_docs.cmake adds them in CPack's staging folder, so a plain
# `cmake --install` stays as it is).
#
# The shared libraries the program links (SDL2, GL, GLU, EGL, FreeType,
# fontconfig, libpng, libpulse, libc, libstdc++) become dependencies through
# dpkg-shlibdeps; what it opens without linking is named by hand: the
# Liberation faces that fontconfig gives for "Arial" and "Courier New",
# libGL.so.1, which SDL loads for a window's GL context, Mesa's drivers, which
# the off-screen EGL context of --shot, --record and --headless renders with
# (llvmpipe where there is no GPU), and ffmpeg, which only --record FILE.mp4
# runs. The section is video: games is for programs under /usr/games.
set(ZYN_PACKAGE_CONTACT "the zyn developers <zyn@zyn.invalid>" CACHE STRING
  "The Maintainer field of the Debian package (name <address>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zyn)
set(CPACK_PACKAGE_VENDOR "the zyn developers")
set(CPACK_PACKAGE_CONTACT "${ZYN_PACKAGE_CONTACT}")
# CPack writes the first line as the synopsis, the rest as the long
# description: the same text as debian/control's.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual show with its own music")
set(CPACK_PACKAGE_DESCRIPTION "zyn plays a show of 165.6 seconds: ten scenes of 3D meshes, animated 2D
layers and texts, in step with a tracker song that it plays with its own
sequencer and software mixer. Every mesh and texture is computed at
start-up.
.
A benchmark mode (zyn -bmark) scores the machine. The show can also be
rendered off-line, on a virtual clock, into a video with its sound (with
ffmpeg), a folder of frames, a single frame or the song as a WAV file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # zyn_0.1.0_amd64.deb
# The package's architecture is the program's, Debian's name for the target
# the compiler builds for (arm64 for aarch64-linux-gnu, armhf for
# arm-linux-gnueabihf), not that of the machine that packs it.
if(CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE ZYN_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(ZYN_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZYN_DEB_ARCH})
elseif(CMAKE_CROSSCOMPILING)
  # CPack would name this machine's architecture.
  message(FATAL_ERROR "dpkg-architecture names no Debian architecture for '${CMAKE_LIBRARY_ARCHITECTURE}' (package dpkg-dev)")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libgl1, libgl1-mesa-dri, libdecor-0-plugin-1-cairo")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Read by cmake/deb_docs.cmake, which CPack runs with only its own settings.
set(CPACK_ZYN_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
set(CPACK_ZYN_MANDIR "${CMAKE_INSTALL_MANDIR}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/deb_docs.cmake")
# No source package and nothing else: cpack makes the .deb alone.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
