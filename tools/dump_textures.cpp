// Runs the show's start-up off-screen and writes every registered
// texture's CPU copy as a PNG: colour on the left (opaque), alpha as grey on
// the right, with the texture's top row (t = 1) at the top so text reads
// upright.
//
//   dump_textures [folder]     (default: textures/)
#include "core/state.h"
#include "core/window.h"
#include "support/gl_test.h"
#include "textures/texture_store.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "textures";
    // The show's own start-up, so the textures come from the show's draws.
    if (!startHeadlessShow())
        return 1;
    std::filesystem::create_directories(folder);
    const int size = workImageSize;
    std::vector<uint8_t> out(static_cast<size_t>(size) * 2 * size * 4);
    for (int e = 0; e < textureState().store.count; ++e) {
        const TextureEntry& entry = textureState().store.entries[e];
        for (int y = 0; y < size; ++y) {
            const uint8_t* row = entry.pixels + static_cast<size_t>(size - 1 - y) * size * 4;
            uint8_t* dst = &out[static_cast<size_t>(y) * size * 2 * 4];
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = row + x * 4;
                uint8_t* c = dst + x * 4;
                uint8_t* a = dst + (size + x) * 4;
                c[0] = p[0], c[1] = p[1], c[2] = p[2], c[3] = 255;
                a[0] = a[1] = a[2] = p[3], a[3] = 255;
            }
        }
        char name[300];
        std::snprintf(name, sizeof name, "%02d_%s.png", e, entry.key);
        std::string path = folder + "/" + name;
        if (!writePng(path, out.data(), size * 2, size)) {
            std::fprintf(stderr, "dump_textures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%d textures written to %s (random draws after the set: %llu)\n", textureState().store.count,
                folder.c_str(), static_cast<unsigned long long>(randomDraws()));
    releaseDisplay();
    return 0;
}
