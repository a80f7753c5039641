// What each fuzz target does with one input. The fuzzers and the regression
// test (tests/fuzz_regressions) share these, so a kept input replays exactly
// the work that once failed.
//
// Sections: module load and play; pattern table and sync; packed mesh passes.
#pragma once
#include "geometry/mesh.h"
#include "music/mixer.h"
#include "music/module.h"
#include "music/music_sync.h"
#include "music/sequencer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace fuzzentry {

// ---- Module load and play -----------------------------------------------------

// Loads the image and, when it loads, mixes about three seconds at 44100 Hz in
// blocks the way the output thread does (ticks carried across blocks). A tick
// is at least one frame, so the work is bounded by the frame count whatever
// the tempo; converting every block checks the accumulator stays finite.
inline void runModule(const uint8_t* data, size_t size) {
    const char* reason = nullptr;
    std::unique_ptr<Module> module = loadModule(data, size, &reason);
    if (!module)
        return;
    constexpr int32_t rate = 44100, block = 882, blocks = 150; // 3 s
    initVoices(rate);
    startSequencer(*module);
    std::vector<float> acc(2 * block);
    std::vector<int16_t> pcm(2 * block);
    int32_t left = 0;
    for (int32_t b = 0; b < blocks; ++b) {
        std::memset(acc.data(), 0, acc.size() * sizeof(float));
        int32_t done = 0;
        while (done < block) {
            if (left == 0) {
                advanceTick(*module);
                left = module->samplesPerTick;
            }
            int32_t n = left < block - done ? left : block - done;
            mixVoices(acc.data() + 2 * done, n);
            done += n;
            left -= n;
        }
        convertBlock(pcm.data(), acc.data(), block);
    }
    initVoices(rate); // no voice keeps pointing into the freed module
}

// ---- Pattern table and sync -----------------------------------------------------

// Parses the image into a table and follows the sync over a few rows: every
// order the table names at a few rows, including positions outside the
// stored patterns. The table is 1.4 MB, so it is kept between inputs.
inline void runPatternTable(const uint8_t* data, size_t size) {
    static PatternTable* table = new PatternTable{};
    buildPatternTable(data, size, *table);
    static const uint8_t rows[] = {0, 1, 31, 63, 64, 255};
    uint32_t time = 0;
    for (int order = 0; order < 256; order += 17)
        for (uint8_t row : rows) {
            time += 20;
            updateMusicSync(*table, time, row, static_cast<uint8_t>(order));
        }
    updateMusicSync(*table, 0, 0, 0); // the clock going back
}

// ---- Packed mesh passes -----------------------------------------------------------

// Each subdivision multiplies the faces by four; inputs stay small enough that
// two rounds finish in well under a second.
constexpr int32_t meshInputLimit = 4096;

// Decodes the bytes and runs the show's kinds of recipe on the mesh: adjacency,
// butterfly and midpoint subdivision, adjacency again, normals.
inline void runMesh(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(meshInputLimit))
        size = meshInputLimit;
    Mesh mesh{};
    decodePackedMesh(data, static_cast<int32_t>(size), mesh);
    buildMeshAdjacency(mesh);
    subdivideMesh(mesh, 1);
    buildMeshAdjacency(mesh);
    subdivideMesh(mesh, 0);
    buildMeshAdjacency(mesh);
    computeVertexNormals(mesh);
    releaseMesh(mesh);
}

} // namespace fuzzentry
