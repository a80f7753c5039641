// Times the seven start-up mesh recipes with the show's passes and with the
// plain quadratic scans, in the same run. No display is open, so the progress
// steps draw nothing; their own cost is measured and printed apart.
//   bench_geometry [repeats]
#include "../tests/geometry/literal_passes.h"
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "geometry/mesh_set.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

const MeshPasses plainPasses = {literal::buildMeshAdjacency, literal::subdivideMesh, literal::computeVertexNormals};

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The best of `repeats` runs of recipe n, in ms.
double timeRecipe(int n, const MeshPasses& passes, const uint8_t* pixels, int repeats) {
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        Mesh mesh{};
        seedRandom(54);
        double start = nowMs();
        runMeshRecipe(n, mesh, pixels, passes);
        best = std::min(best, nowMs() - start);
        releaseMesh(mesh);
    }
    return best;
}

// The show's passes with a stopwatch each, for the split by pass.
double passMs[3];
void timedAdjacency(Mesh& m) {
    double t = nowMs();
    buildMeshAdjacency(m);
    passMs[0] += nowMs() - t;
}
void timedSubdivide(Mesh& m, uint8_t smooth) {
    double t = nowMs();
    subdivideMesh(m, smooth);
    passMs[1] += nowMs() - t;
}
void timedNormals(Mesh& m) {
    double t = nowMs();
    computeVertexNormals(m);
    passMs[2] += nowMs() - t;
}

} // namespace

int main(int argc, char** argv) {
    int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    unsigned cores = std::thread::hardware_concurrency();
    std::vector<uint8_t> plasma(512 * 512 * 4);
    for (size_t i = 0; i < plasma.size(); ++i)
        plasma[i] = static_cast<uint8_t>((i * 7919) >> 5);

    double progressStart = nowMs();
    for (int i = 0; i < 43; ++i)
        showProgress();
    double progress = nowMs() - progressStart;

    std::printf("mesh recipes, one thread, best of %d (plain scans: best of 1); %u cores on this machine\n", repeats,
                cores);
    std::printf("%-8s %-14s %10s %12s %8s\n", "mesh", "steps", "fast ms", "plain ms", "cores");
    double fastTotal = 0, plainTotal = 0;
    for (int n = 1; n <= startupMeshCount; ++n) {
        double fast = timeRecipe(n, showMeshPasses, plasma.data(), repeats);
        double plain = timeRecipe(n, plainPasses, plasma.data(), 1);
        fastTotal += fast;
        plainTotal += plain;
        std::printf("mesh %-3d %-14s %10.3f %12.1f %8u\n", n, meshRecipes[n - 1].steps, fast, plain, cores);
    }
    std::printf("%-23s %10.3f %12.1f %8u   (goal: under 30 ms)\n", "all seven", fastTotal, plainTotal, cores);

    // All seven back to back, as start-up runs them.
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        seedRandom(54);
        double start = nowMs();
        Mesh meshes[startupMeshCount] = {};
        for (int n = 1; n <= startupMeshCount; ++n)
            runMeshRecipe(n, meshes[n - 1], plasma.data(), showMeshPasses);
        best = std::min(best, nowMs() - start);
        for (Mesh& m : meshes)
            releaseMesh(m);
    }
    std::printf("all seven in one go     %10.3f ms   %u cores\n", best, cores);
    // Where the time goes, summed over the seven recipes (best run).
    double bestPass[3] = {1e30, 1e30, 1e30};
    for (int r = 0; r < repeats; ++r) {
        passMs[0] = passMs[1] = passMs[2] = 0;
        const MeshPasses timed = {timedAdjacency, timedSubdivide, timedNormals};
        for (int n = 1; n <= startupMeshCount; ++n) {
            Mesh mesh{};
            seedRandom(54);
            runMeshRecipe(n, mesh, plasma.data(), timed);
            releaseMesh(mesh);
        }
        for (int k = 0; k < 3; ++k)
            bestPass[k] = std::min(bestPass[k], passMs[k]);
    }
    std::printf("by pass: adjacency %.3f ms, subdivision %.3f ms, normals %.3f ms   %u cores\n", bestPass[0],
                bestPass[1], bestPass[2], cores);
    std::printf("43 progress steps with no display open: %.3f ms   %u cores\n", progress, cores);
    return 0;
}
