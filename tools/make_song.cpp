// Composes and synthesises the show's song and writes it as an XM file.
//   make_song [output]    (default: assets/music/song.xm below the source tree)
// The output depends on nothing but this program, so running it again
// reproduces the committed bytes.
#include <cstdio>
#include <string>

#include "song/compose.h"

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : std::string(ZYN_SOURCE_DIR) + "/assets/music/song.xm";
    const std::vector<uint8_t> bytes = song::writeModule(song::composeSong());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make_song: cannot write %s\n", path.c_str());
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "make_song: write to %s failed\n", path.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    return 0;
}
