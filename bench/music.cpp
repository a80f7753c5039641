// How fast the module player renders a whole song off-line, beside the
// independent peer player rendering the same frames with linear
// interpolation, in the same run, pinned to one core. Prints the real-time
// factor (seconds of sound per second of work) of both.
//
//   bench_music [module.xm ...]
// Without arguments: the largest module of the shared folder and the
// embedded song when it exists.
#include "core/assets.h"
#include "music/audio_output.h"
#include "music/mixer.h"
#include "music/module.h"
#include "music/sequencer.h"
#include "support/gl_test.h"
#include "support/xm_builder.h"

#include <xmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each song goes through three stages: songFrames plays the sequencer without mixing to find the
// length, then renderOurs and renderPeer each render that many frames, and main keeps the fastest
// run of each. All of them use this one rate, so the two times cover the same stretch of sound and
// can be compared directly.
constexpr int32_t rate = 44100;

struct Song {
    std::string name;
    // The raw file image, because each player parses the module itself.
    std::vector<uint8_t> bytes;
};

// Frames of one pass through the song: until the order position goes back
// (the restart) or ten minutes.
uint64_t songFrames(Module& m) {
    initVoices(rate);
    startSequencer(m);
    uint64_t frames = 0;
    int32_t last = 0;
    // The cap is 600 * 44100 = 26,460,000 frames. It ends songs whose order position never
    // decreases, such as one that keeps repeating a single order.
    while (frames < uint64_t{600} * rate) {
        advanceTick(m);
        // Checked before the tick is counted, so the first tick after the jump back is not part of
        // the length.
        if (m.orderPosition < last)
            break;
        last = m.orderPosition;
        frames += static_cast<uint64_t>(m.samplesPerTick);
    }
    return frames;
}

// The block mixer's work without a device: ticks across 884-frame blocks.
double renderOurs(Module& m, uint64_t frames, uint64_t& checksum) {
    // The module is shared by songFrames and all the runs, so voices and sequencer are started
    // afresh here; otherwise a run would carry on from where the last one stopped.
    initVoices(rate);
    startSequencer(m);
    const int32_t block = blockFramesFor(rate);
    std::vector<float> acc(2 * static_cast<size_t>(block));
    std::vector<int16_t> pcm(2 * static_cast<size_t>(block));
    auto t0 = std::chrono::steady_clock::now();
    for (uint64_t at = 0; at < frames; at += static_cast<uint64_t>(block)) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        int32_t done = 0;
        while (done < block) {
            // Ticks and blocks have different lengths, so the rest of a tick carries over. With
            // 882-frame ticks and an 884-frame block, the first block takes 882 frames, then 2 of
            // the next tick, leaving 880 for the second block.
            if (m.samplesLeftInTick == 0) {
                advanceTick(m);
                m.samplesLeftInTick = m.samplesPerTick;
            }
            int32_t n = std::min(m.samplesLeftInTick, block - done);
            mixVoices(acc.data() + 2 * done, n);
            done += n;
            m.samplesLeftInTick -= n;
        }
        convertBlock(pcm.data(), acc.data(), block);
        // Using a sample of each block keeps the rendered output in use. The index stays below 97,
        // well inside the block.
        checksum += static_cast<uint16_t>(pcm[static_cast<size_t>(at % 97)]);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Returns the seconds spent rendering, or -1 when the library rejects the module. Loading and
// player set-up happen before the clock starts.
double renderPeer(const std::vector<uint8_t>& bytes, uint64_t frames, uint64_t& checksum) {
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        xmp_free_context(ctx);
        return -1;
    }
    xmp_start_player(ctx, rate, 0);
    // Comes after xmp_start_player because this setting applies to a player that is already
    // running.
    xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    const int block = 884;
    std::vector<int16_t> pcm(2 * block);
    auto t0 = std::chrono::steady_clock::now();
    for (uint64_t at = 0; at < frames; at += block) {
        // The size is in bytes: 884 frames * 2 channels * 2 bytes = 3536. The final 0 turns off
        // loop checking, so the buffer is still filled if the song restarts.
        xmp_play_buffer(ctx, pcm.data(), 4 * block, 0);
        checksum += static_cast<uint16_t>(pcm[at % 97]);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    // One core: both players are single-threaded; pin them to the same one.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);
    unsigned cores = std::thread::hardware_concurrency();

    std::vector<Song> songs;
    for (int i = 1; i < argc; ++i)
        songs.push_back({argv[i], readFileBytes(argv[i])});
    if (songs.empty()) {
        namespace fs = std::filesystem;
        fs::path dir = sharedXmDir();
        fs::path largest;
        // Starting at 0 with a strict comparison skips empty files and keeps the first of equally
        // large ones.
        uintmax_t size = 0;
        if (fs::exists(dir))
            for (const auto& e : fs::recursive_directory_iterator(dir))
                if (e.is_regular_file() && e.path().extension() == ".xm" && e.file_size() > size) {
                    size = e.file_size();
                    largest = e.path();
                }
        if (!largest.empty())
            songs.push_back({largest.filename().string(), readFileBytes(largest.string())});
        AssetBytes embedded = findAsset("music/song.xm");
        if (embedded.data)
            songs.push_back({"embedded song", std::vector<uint8_t>(embedded.data, embedded.data + embedded.size)});
    }

    std::printf("music render, %d Hz 16-bit stereo, pinned to 1 core (%u cores on this machine)\n", rate, cores);
    for (const Song& song : songs) {
        const char* reason = nullptr;
        std::unique_ptr<Module> m = loadModule(song.bytes.data(), song.bytes.size(), &reason);
        if (!m) {
            std::printf("%s: does not load: %s\n", song.name.c_str(), reason);
            continue;
        }
        uint64_t frames = songFrames(*m);
        double audio = static_cast<double>(frames) / rate;
        // 1e9 stands for "no result yet"; peer still holds it after the runs if the module never
        // loaded there.
        double ours = 1e9, peer = 1e9;
        uint64_t sum = 0;
        for (int run = 0; run < 5; ++run) { // best of five
            ours = std::min(ours, renderOurs(*m, frames, sum));
            double p = renderPeer(song.bytes, frames, sum);
            // Without this test the -1 of a failed load would win as the minimum.
            if (p >= 0)
                peer = std::min(peer, p);
        }
        std::printf("%s: %.1f s of sound, %d channels\n", song.name.c_str(), audio, m->channelCount);
        std::printf("  zyn player : %8.2f ms  real-time factor %7.0f x  (1 core of %u)\n", ours * 1000, audio / ours,
                    cores);
        if (peer < 1e9)
            std::printf("  peer linear: %8.2f ms  real-time factor %7.0f x  (1 core of %u)\n", peer * 1000,
                        audio / peer, cores);
        else
            std::printf("  peer linear: does not load\n");
        // Printing the sum gives the rendered samples a visible use, so the work being timed
        // cannot be dropped as dead code.
        std::printf("  (checksum %llu)\n", static_cast<unsigned long long>(sum));
    }
    return 0;
}
