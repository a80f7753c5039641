// Writes the five packed meshes: make_meshes [dir], dir defaulting to the
// source tree's assets/meshes. Prints one line per mesh.
#include "mesh_maker.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : std::string(ZYN_SOURCE_DIR) + "/assets/meshes";
    if (!meshmaker::writeAllMeshes(dir))
        return 1;
    std::printf("make_meshes: wrote a.bin ... e.bin into %s\n", dir.c_str());
    return 0;
}
