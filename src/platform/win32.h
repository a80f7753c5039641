// Private to src/platform/: windows.h for the Windows backends, and the
// UTF-8 <-> wide-character conversions they share. The show's own sources
// see GL/gl.h with APIENTRY and WINGDIAPI set by the build instead, so
// windows.h (and its macros) stays here.
#pragma once
#undef APIENTRY
#undef WINGDIAPI
#undef CALLBACK
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

std::wstring wideOf(const std::string& utf8);
std::string utf8OfWide(const wchar_t* wide);

// The name of the event that asks process pid to stop as SIGTERM would: a
// parent makes it for each child it starts (child_process_win32.cpp), the
// child waits on it (run_end_win32.cpp).
std::wstring stopEventName(DWORD pid);
