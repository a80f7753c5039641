// The frame loop over the ten scene windows (scenes/scenes.h).
#include "show/timeline.h"

#include "bitmap_font/bitmap_font.h"
#include "core/state.h"
#include "core/window.h"
#include "fixedgl/gl.h"
#include "music/audio_output.h"
#include "music/playback.h"
#include "platform/clock/clock.h"
#include "scenes/scenes.h"
#include "show/benchmark.h"
#include "show/command_line.h"

#include <cstdio>

namespace {
// The sound is the show's clock. When the frame's clock and the sound being
// heard part by more than this (the process was stopped and continued, the
// machine suspended, the sound stalled), the picture takes its time back from
// the sound and both go on from where the sound is; up to it the picture may
// run ahead of or behind the sound unnoticed.
constexpr int32_t soundDriftMs = 250;

void followTheSound(int32_t rate) {
    uint64_t frame = 0;
    if (!heardSongFrame(&frame))
        return;
    const uint32_t heardMs = static_cast<uint32_t>(frame * 1000 / static_cast<uint64_t>(rate));
    ShowClock& clock = showClock();
    const int32_t apart = static_cast<int32_t>(clock.demoTime - heardMs);
    if (apart > soundDriftMs || apart < -soundDriftMs) {
        clock.musicStart = clockMs() - heardMs;
        clock.demoTime = heardMs;
        ++soundFollowing().resyncs;
    }
}

// A sound device that stopped during the show: one line, once; the show goes
// on silent, on its own clock.
void sayWhenTheSoundStops() {
    const char* lost = audioDeviceLost();
    if (*lost && soundFollowing().lost.empty()) {
        soundFollowing().lost = lost;
        std::fprintf(stderr, "zyn: the sound device stopped: %s; the show goes on without sound\n", lost);
    }
}
} // namespace

SoundFollowing& soundFollowing() {
    static SoundFollowing record;
    return record;
}

void runFrame() {
    // The one clock of the frame; the difference wraps with the timer.
    showClock().demoTime = clockMs() - showClock().musicStart;
    followTheSound(audioOutputInfo().rate);
    sayWhenTheSoundStops();
    showClock().row = playingRow();
    showClock().order = playingOrder();
    updateMusicSync(showClock().demoTime, showClock().row, showClock().order);

    // A frame no one can see (the page behind another tab) is not drawn: on
    // a busy machine its drawing would take the processor the sound needs.
    if (displayShowsFrames()) {
        int window = sceneWindowAt(showClock().demoTime);
        if (window == sceneWindowCount && benchmarkMode())
            showResultScreen();
        else if (window > 0)
            sceneWindows[window - 1].body();

        // Frame tail. Blending, depth, culling, viewport, texgen and the
        // texture matrix stay as the body left them.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glColor3f(0.9f, 0.9f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, fontTexture());
        if (benchmarkMode() && showClock().demoTime < resultWindowStart)
            drawBenchmarkOverlay();
    }
    swapDisplay();
    pumpMessages();
    setLoopDone(runEnd().quitRequested);
    if (showClock().demoTime > showLengthMs - 1) {
        setLoopDone(true);
        noteEndReason(EndReason::End);
    }
}

namespace {
// A frame from inside a loop the window system holds (the window being
// moved or sized): the show goes on there until it ends.
void runHeldFrame() {
    if (runEnd().loopDone == 0)
        runFrame();
}
} // namespace

void runFrameLoop() {
    onHeldLoopFrame(runHeldFrame);
    while (runEnd().loopDone == 0)
        runFrame();
    onHeldLoopFrame(nullptr);
}
