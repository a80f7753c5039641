// Files by UTF-8 name. Inside the show every path is a UTF-8 string; on Linux
// that is the name as the system takes it, on Windows each call converts it
// to the wide-character name, so a path with spaces, quotes or letters beyond
// ASCII opens what the user typed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// fopen by UTF-8 name.
FILE* openFile(const std::string& path, const char* mode);
bool isFolder(const std::string& path);
// The folder exists and a new file can be made in it.
bool folderWritable(const std::string& folder);
// A new file beside path under a name nobody can guess, created exclusively
// and as readable as any new file; temporary receives its name. Null on
// failure, with errno set.
FILE* createFileBeside(const std::string& path, std::string& temporary);
// Moves from over to, replacing a file of that name.
bool replaceFile(const std::string& from, const std::string& to);
void removeFile(const std::string& path);

// std::filesystem paths from and to the show's UTF-8 strings.
std::filesystem::path pathOf(const std::string& utf8);
std::string utf8Of(const std::filesystem::path& path);

// Whether standard error is a terminal (progress lines redraw in place).
bool stderrIsTerminal();
uint32_t processId();
