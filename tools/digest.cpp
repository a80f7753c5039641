// Prints the SHA-256 of everything the show computes, one line each, so that
// two builds (another compiler, other flags) can be compared with diff:
//
//   digest > a.txt          (in each build folder)   diff a.txt b.txt
//   digest FOLDER           the same, and the ten frames as FOLDER/shot-MS.png
//   digest --shots 8000,48000    only these of the ten frames (none: no frame),
//                           for an emulated build, where each costs minutes
//
// The lines: the start-up counts; the seven meshes (positions, normals, faces
// and edges, as the passes left them); the 32 textures (each CPU copy,
// 512 x 512 RGBA); the song as --export-wav writes it (its 16-bit stereo
// frames); and one frame in each scene window as --shot draws it (800 x 600
// RGBA, rows top first). Every line is the same on every build of the same
// source; the frames are those of the renderer at hand (llvmpipe headless).
#include "bitmap_font/progress_display.h"
#include "core/state.h"
#include "core/window.h"
#include "geometry/mesh_set.h"
#include "music/audio_output.h"
#include "music/wav_export.h"
#include "platform/media_files/media_files.h"
#include "platform/program_entry/program_entry.h"
#include "record/one_process.h"
#include "scenes/scenes.h"
#include "show/options.h"
#include "show/startup.h"
#include "textures/texture_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__EMSCRIPTEN__)
// In a page or in node (the web build): the SHA-256 of the runtime's own Web
// Crypto, over the bytes gathered in order.
#include <emscripten.h>

// clang-format off
EM_JS(int, webDigestOpen, (), {
    Module.digests = Module.digests || [];
    Module.digests.push([]);
    return Module.digests.length - 1;
});
EM_JS(void, webDigestAdd, (int id, const void* bytes, size_t size), {
    Module.digests[id].push(HEAPU8.slice(bytes, bytes + size));
});
EM_ASYNC_JS(void, webDigestHex, (int id, char* out), {
    const parts = Module.digests[id];
    let length = 0;
    for (const p of parts) length += p.length;
    const all = new Uint8Array(length);
    let at = 0;
    for (const p of parts) { all.set(p, at); at += p.length; }
    Module.digests[id] = [];
    const sum = new Uint8Array(await globalThis.crypto.subtle.digest("SHA-256", all));
    stringToUTF8(Array.from(sum, (b) => b.toString(16).padStart(2, "0")).join(""), out, 65);
});
// clang-format on

namespace {

struct Digest {
    int id = webDigestOpen();
    void add(const void* bytes, size_t size) { webDigestAdd(id, bytes, size); }
    std::string hex() {
        char text[65];
        webDigestHex(id, text);
        return text;
    }
};
#else
#include <nettle/sha2.h>

namespace {

struct Digest {
    sha256_ctx context;
    Digest() { sha256_init(&context); }
    void add(const void* bytes, size_t size) { sha256_update(&context, size, static_cast<const uint8_t*>(bytes)); }
    std::string hex() {
        uint8_t sum[SHA256_DIGEST_SIZE];
        sha256_digest(&context, sizeof sum, sum);
        char text[2 * SHA256_DIGEST_SIZE + 1];
        for (size_t i = 0; i < sizeof sum; ++i)
            std::snprintf(text + 2 * i, 3, "%02x", sum[i]);
        return text;
    }
};
#endif

// One moment in each window, the same as the ten shots of the show's
// pictures: whole seconds, so every one lies on the frame grid.
const uint32_t shotTimes[sceneWindowCount] = {8000, 20000, 34000, 48000, 62000, 82000, 103000, 124000, 145000, 158000};

// The frames to draw: all ten, or those --shots names (each one of the ten,
// in rising order, so that a subset gives the same lines as the whole).
struct ShotChoice {
    uint32_t times[sceneWindowCount];
    size_t count = 0;
};

bool chooseShots(const char* list, ShotChoice& choice) {
    if (std::strcmp(list, "none") == 0)
        return true;
    for (const char* at = list;;) {
        char* end = nullptr;
        unsigned long ms = std::strtoul(at, &end, 10);
        size_t w = 0;
        while (w < sceneWindowCount && shotTimes[w] != ms)
            ++w;
        if (end == at || w == sceneWindowCount || (choice.count > 0 && choice.times[choice.count - 1] >= ms))
            return false;
        choice.times[choice.count++] = shotTimes[w];
        if (*end == '\0')
            return true;
        if (*end != ',')
            return false;
        at = end + 1;
    }
}

struct Song {
    Digest digest;
    uint64_t frames = 0;
};

void hashSong(const int16_t* stereo, uint32_t frames, void* user) {
    Song& song = *static_cast<Song*>(user);
    song.digest.add(stereo, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
    song.frames += frames;
}

// The folder the shots go to as PNG files too (digest FOLDER), or null.
const char* shotFolder = nullptr;

bool printShot(size_t, uint32_t ms, const uint8_t* rgba, void*) {
    Digest d;
    d.add(rgba, static_cast<size_t>(displayWidth) * displayHeight * 4);
    std::printf("shot %u %s\n", ms, d.hex().c_str());
    if (shotFolder) {
        std::string path = std::string(shotFolder) + "/shot-" + std::to_string(ms) + ".png";
        if (!writePngFile(path, rgba, displayWidth, displayHeight)) {
            std::fprintf(stderr, "digest: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int digestMain(int argc, char** argv) {
    ShotChoice shots;
    for (size_t w = 0; w < sceneWindowCount; ++w)
        shots.times[shots.count++] = shotTimes[w];
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--shots") == 0) {
        shots.count = 0;
        if (!chooseShots(argv[arg + 1], shots)) {
            std::fprintf(stderr, "digest: --shots takes none or some of 8000,20000,...,158000 in rising order, not '%s'\n",
                         argv[arg + 1]);
            return 2;
        }
        arg += 2;
    }
    if (arg < argc)
        shotFolder = argv[arg];
    // The song first, as a fresh `zyn --export-wav` plays it.
    Song song;
    if (!playShowSong(hashSong, &song))
        return 1;

    // The start-up of an off-line run: the sound through the capture device,
    // handed nowhere, as --shot hears it.
    static char name[] = "zyn";
    static char* args[] = {name, nullptr};
    ShowOptions options;
    options.headless = true;
#if defined(__EMSCRIPTEN__)
    options.glEs = true; // the browser has WebGL 2 alone
#endif
    options.vsync = VsyncChoice::Off;
    options.shot = true;
    setOfflineAudioSink(nullptr, nullptr);
    readCommandLine(1, args);
    if (!startShow(options))
        return 1;

    std::printf("startup %d steps %llu draws\n", progressSteps(), static_cast<unsigned long long>(randomDraws()));
    for (int n = 1; n <= startupMeshCount; ++n) {
        const Mesh& mesh = startupMesh(n);
        Digest d;
        d.add(mesh.vertices, sizeof(Vec3) * mesh.vertexCount);
        d.add(mesh.normals, sizeof(Vec3) * mesh.vertexCount);
        d.add(mesh.faces, sizeof(MeshFace) * mesh.faceCount);
        d.add(mesh.edges, sizeof(MeshEdge) * mesh.edgeCount);
        std::printf("mesh %d %d vertices %d faces %s\n", n, mesh.vertexCount, mesh.faceCount, d.hex().c_str());
    }
    for (int e = 0; e < textureState().store.count; ++e) {
        const TextureEntry& entry = textureState().store.entries[e];
        Digest d;
        d.add(entry.pixels, static_cast<size_t>(workImageSize) * workImageSize * 4);
        std::printf("texture %d %s %s\n", e, entry.key, d.hex().c_str());
    }
    std::printf("song %llu frames %s\n", static_cast<unsigned long long>(song.frames), song.digest.hex().c_str());
    std::fflush(stdout);

    bool shot = shots.count == 0 || runShots(shots.times, shots.count, 0, ShowOptions{}.fps, printShot, nullptr);
    closeAudioOutput();
    releaseDisplay();
    if (!shot) {
        std::fprintf(stderr, "digest: the shots did not finish\n");
        return 1;
    }
    return 0;
}

// The web build loses main's own return once a wait has unwound it.
int main(int argc, char** argv) { return endOfProgram(digestMain(argc, argv)); }
