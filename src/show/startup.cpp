// Start-up in its fixed order, the frame loop, the teardown.
//
//  1  command line, the benchmark flag and random seed 54 (readCommandLine,
//     show/command_line.h: main reads it before the options)
//  2  the clock's start (the precalculation time counts from here)
//  3  process-wide state (resetShowState)
//  4  display and context
//  5  the benchmark flag holds from here on
//  6  font texture and the "Calculating" splash
//  7  meshes 1 to 4
//  8  camera paths, mesh 5, boot lines, tunnel rings and stars, mesh 6
//  9  capture texture and the 32 start-up textures
// 10  layer lists, mesh 7, the scenes' texture lookups
// 11  pattern table, audio output, module, precalculation time, playback,
//     music start time (when the first frame is heard)
// 12  the frame loop
// 13  teardown
#include "show/startup.h"

#include "core/state.h"

#include "bitmap_font/bitmap_font.h"
#include "bitmap_font/progress_display.h"
#include "core/assets.h"
#include "core/window.h"
#include "geometry/mesh_set.h"
#include "layers/layer_lists.h"
#include "music/audio_output.h"
#include "music/music_sync.h"
#include "music/wav_export.h"
#include "platform/clock/clock.h"
#include "platform/thread/thread.h"
#include "scenes/06_camera_paths.h"
#include "scenes/07_boot_lines.h"
#include "scenes/08_tunnel_points.h"
#include "scenes/scene_kit.h"
#include "show/benchmark.h"
#include "show/report.h"
#include "show/timeline.h"
#include "textures/startup_textures.h"
#include "textures/texture_store.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
struct OfflineSound {
    AudioSink sink = nullptr;
    void* user = nullptr;
};
OfflineSound offlineSound;

int showSwapInterval(const ShowOptions& options) {
    if (options.vsync == VsyncChoice::On)
        return 1;
    if (options.vsync == VsyncChoice::Off || benchmarkMode())
        return 0;
    return 1;
}
} // namespace

void resetShowState() {
    const uint32_t programStart = showClock().programStart;
    showClock() = ShowClock{};
    showClock().programStart = programStart;
    resetRunEnd();
    resetBenchmark();
    soundFollowing() = SoundFollowing{};
    setProgressSteps(0);
    allocateScratchBuffers();
}

void buildMeshesAndSceneData() {
    // 7: meshes 1 to 4 (mesh 1's dents are the first random draws).
    buildMeshes1To4();
    // 8: scene data and meshes 5 and 6, in the order of the random draws:
    // the tunnel and the stars take theirs between mesh 5 and mesh 6.
    setupCameraPaths();
    buildMesh5();
    fillBootLines();
    buildTunnelAndStars();
    buildMesh6();
}

void setOfflineAudioSink(AudioSink sink, void* user) { offlineSound = {sink, user}; }

namespace {
// Where the report goes when the display is lost, and for which mode.
std::string lostDisplayReport;
const char* lostDisplayMode = "window";

[[noreturn]] void endWithoutDisplay(const char* reason) {
    std::fprintf(stderr, "zyn: the display went away: %s\n", reason);
    noteEndReason(EndReason::Failure);
    writeRunReport(lostDisplayReport, lostDisplayMode);
    std::fflush(nullptr);
    std::_Exit(1);
}
} // namespace

bool startShow(const ShowOptions& options) {
    // 2: the precalculation time counts from here.
    showClock().programStart = clockMs();

    // 3: process-wide state.
    resetShowState();

    // 4: the screen.
    DisplaySettings settings;
    settings.backend = options.headless ? DisplayBackend::Headless : DisplayBackend::Window;
    settings.fullscreen = !options.window;
    settings.displayIndex = options.displayIndex;
    settings.api = options.glEs ? DisplayApi::Es3 : DisplayApi::Gl11;
    lostDisplayReport = options.reportPath;
    lostDisplayMode = offlineRun(options) ? "record" : options.headless ? "headless" : "window";
    onDisplayLost(endWithoutDisplay);
    if (!openDisplay(settings)) {
        std::fprintf(stderr, "zyn: %s\n", displayError());
        return false;
    }
    installQuitSignals();
    setDisplaySwapInterval(0); // precalculation is not tied to the refresh

    // 5: the benchmark flag (read with the command line, step 1) holds from
    // here on.

    // 6: font and splash.
    buildFontTexture();
    showSplash();

    // 7 and 8: meshes 1 to 6 and the scene data.
    buildMeshesAndSceneData();

    // 9: the capture texture and the 32 start-up textures.
    if (!makeStartupTextures()) {
        std::fprintf(stderr, "zyn: %s\n", startupTexturesError());
        return false;
    }

    // 10: the layer lists, then mesh 7, displaced by the first texture
    // ("plasma"), then the scenes' texture lookups.
    fillShowLayerLists();
    buildMesh7(textureState().store.entries[0].pixels);
    lookupSceneTextures();

    // 11: the music starts; the clock of the show starts with it. Off-line
    // runs hear it through the capture device, headless runs through none.
    AssetBytes song = findAsset("music/song.xm");
    buildPatternTable(song.data, song.size, patternTable());
    patternTable().syncDecay = 300.0f;
    AudioBackend backend = offlineRun(options) ? AudioBackend::Capture
                           : options.headless  ? AudioBackend::Null
                                               : AudioBackend::System;
    if (!openAudioOutput(44100, backend, offlineSound.sink, offlineSound.user)) {
        std::fprintf(stderr, "zyn: %s\n", audioOutputError());
        releaseDisplay();
        return false;
    }
    static Module* module = nullptr; // lives until the process ends
    if (song.data) {
        const char* reason = nullptr;
        module = loadModule(song.data, song.size, &reason).release();
        if (!module) {
            std::fprintf(stderr, "zyn: the embedded song does not load: %s\n", reason);
            releaseDisplay();
            return false;
        }
    }
    takePrecalcTime(audioOutputListenerWaitMs());
    for (int n = 1; n <= startupMeshCount; ++n)
        reportMesh(startupMesh(n).vertexCount, startupMesh(n).faceCount, startupMesh(n).edgeCount);
    captureStartupReport();
    // --start MS: the song is sequenced forward to the frame of demo time MS
    // and the sound starts there. An off-line run plays its capture device
    // forward itself, exactly, and starts it at 0.
    uint32_t startFrame = 0;
    if (!offlineRun(options))
        startFrame = static_cast<uint32_t>(uint64_t{options.startMs} * 44100 / 1000);
    if (!startPlayback(module, startFrame)) {
        std::fprintf(stderr, "zyn: %s\n", audioOutputError());
        releaseDisplay();
        return false;
    }
    // The clock of the show starts when the first frame is heard: after the
    // ring's first fill and the forward mix, and the device's latency later
    // than the device took it. It begins MS into the show. No frame is drawn
    // before that moment, so the first frame's time is never below MS.
    const uint32_t heardAt = firstSoundHeardMs(2000);
    showClock().musicStart = heardAt - options.startMs;
    while (static_cast<int32_t>(clockMs() - heardAt) < 0)
        sleepMs(1);
    reportMusicStart(options.startMs);
    setDisplaySwapInterval(showSwapInterval(options));
    return true;
}

namespace {
// A quit signal ends the show within about a second, even when the display
// holds the main thread (a stopped X server or compositor blocks the swap
// until it runs again): past that, this thread ends the run with one line
// and the report. Whoever comes first, the main thread leaving the frame
// loop or this thread, claims the end.
enum : uint32_t { EndUnclaimed, EndByLoop, EndByWatch };
std::atomic<uint32_t> endClaim{EndUnclaimed};
std::string watchedReportPath;
constexpr uint32_t quitGraceMs = 1000;

void watchQuitSignal() {
    while (!quitSignalPending())
        sleepMs(20);
    const uint32_t at = clockMs();
    while (clockMs() - at < quitGraceMs) {
        if (endClaim.load() != EndUnclaimed)
            return;
        sleepMs(10);
    }
    uint32_t unclaimed = EndUnclaimed;
    if (!endClaim.compare_exchange_strong(unclaimed, EndByWatch))
        return;
    std::fprintf(stderr, "zyn: the display did not answer within %u s of the quit signal\n", quitGraceMs / 1000);
    noteEndReason(EndReason::Signal);
    writeRunReport(watchedReportPath, "window");
    std::fflush(nullptr);
    std::_Exit(1);
}

// The main thread is done with the display; a run that the watch has
// claimed already waits here for it to end the process.
void claimEndFromLoop() {
    uint32_t unclaimed = EndUnclaimed;
    if (!endClaim.compare_exchange_strong(unclaimed, EndByLoop))
        for (;;)
            sleepMs(1000);
}
} // namespace

int runShow(const ShowOptions& options) {
    if (!options.exportWav.empty()) {
        installQuitSignals();
        return exportSongWav(options.exportWav.c_str(), options.startMs);
    }
    if (!options.headless) {
        watchedReportPath = options.reportPath;
        startThread(watchQuitSignal);
    }
    if (!startShow(options)) {
        claimEndFromLoop();
        writeFailedRunReport(options.reportPath, options.headless ? "headless" : "window");
        return 1;
    }
    runFrameLoop();
    claimEndFromLoop();
    releaseDisplay();
    closeAudioOutput(); // the audio thread ends before the statics go
    if (!writeRunReport(options.reportPath, options.headless ? "headless" : "window"))
        return 1;
    return 0;
}
