// The embedded data: every file under assets/ is compiled into the program
// (cmake/embed.cmake) and found here by its path below assets/, for example
// findAsset("meshes/a.bin"). A name that no file has gives {nullptr, 0}.
#pragma once
#include <cstddef>

struct AssetBytes {
    const unsigned char* data;
    size_t size;
};

AssetBytes findAsset(const char* name);
