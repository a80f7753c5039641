# Which platform backends each build links, and the check that every source
# of src/platform is one of them, a seam's front, or a file all of a seam's
# backends share. Platform backends are chosen by their names alone
# (src/platform/<seam>/<seam>_<backend>.cpp, and a backend's own helpers,
# <helper>_<backend>.cpp): each build names the backends it links and drops
# the others'. A new backend's suffix goes into a list here.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25) # cmake -P: the policies of the build
endif()
set(ZYN_LINUX_BACKENDS sdl egl freetype fontconfig posix libpng)
set(ZYN_WINDOWS_BACKENDS win32 stb)
# The browser (./build-web): a _web backend where the page needs its own, and
# the POSIX ones of the other seams (files on the page's memory file system),
# FreeType with its fonts from a table of its own, stb's PNG writer.
set(ZYN_WEB_BACKENDS web)
# In every build: audio's null device (a --headless run) and its capture (an
# off-line run's sound).
set(ZYN_EVERY_BUILD_BACKENDS null capture)
# Shared by the backends of their seam, in every build.
set(ZYN_PLATFORM_SHARED display/frame_target.cpp)

# Fails configuring on a source of src/platform (PLATFORM, the folder) whose
# name says neither what it is nor which builds link it: it would otherwise
# link into every build unseen.
function(zyn_check_backend_names platform sources)
  set(known ${ZYN_LINUX_BACKENDS} ${ZYN_WINDOWS_BACKENDS} ${ZYN_WEB_BACKENDS} ${ZYN_EVERY_BUILD_BACKENDS})
  list(JOIN known "|" pattern)
  foreach(source ${sources})
    file(RELATIVE_PATH rel ${platform} ${source})
    if(rel MATCHES "^\\.\\./" OR rel STREQUAL "backend_template.cpp") # not platform's; the template
      continue()
    endif()
    if(NOT rel MATCHES "^([a-z0-9_]+)/[^/]+\\.cpp$")
      message(FATAL_ERROR "src/platform/${rel}: a platform source lives in its seam's folder "
        "(src/platform/<seam>/<seam>_<backend>.cpp)")
    endif()
    set(seam ${CMAKE_MATCH_1})
    if(rel STREQUAL "${seam}/${seam}.cpp" OR rel IN_LIST ZYN_PLATFORM_SHARED OR rel MATCHES "_(${pattern})\\.cpp$")
      continue()
    endif()
    message(FATAL_ERROR "src/platform/${rel}: its name ends in no known backend (${known}). "
      "Name a backend <seam>_<backend>.cpp and put its suffix in a build's list, or list a file "
      "all of the seam's backends share in ZYN_PLATFORM_SHARED (cmake/backends.cmake)")
  endforeach()
endfunction()

# cmake -DSOURCES=a.cpp;b.cpp -P cmake/backends.cmake: the same check on the
# files given, for its test (tests/layout/backend_names.sh).
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  zyn_check_backend_names(${root}/src/platform "${SOURCES}")
endif()
