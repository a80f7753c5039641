// The latency that a PulseAudio-compatible sound server reports for this
// process's playback stream: the sound queued in the server for it plus the
// sink's own latency. SDL's audio API does not report latency, but SDL's
// PulseAudio driver and ALSA's pulse plugin both play through such a stream,
// and the server (PulseAudio or PipeWire's pulse server) says how long it is.
// A short-lived client of our own asks, once; no server, no answer.
#include "platform/audio/audio_server_latency.h"

#include <pulse/pulseaudio.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {
struct Query {
    bool done = false;
    bool found = false;
    uint64_t usec = 0;
};

void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* user) {
    Query& q = *static_cast<Query*>(user);
    if (eol) {
        q.done = true;
        return;
    }
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (!pid || std::strtol(pid, nullptr, 10) != static_cast<long>(getpid()) || info->corked)
        return;
    // The stream of ours that holds the most: there is one.
    uint64_t usec = info->buffer_usec + info->sink_usec;
    // PipeWire's pulse server (0.3.65) answers 0 for both; it fills the
    // stream's buffer to its target length before the graph takes from it,
    // and names that length among the stream's properties.
    const char* target = pa_proplist_gets(info->proplist, "pulse.attr.tlength");
    const size_t frameBytes = pa_frame_size(&info->sample_spec);
    if (usec == 0 && target && frameBytes && info->sample_spec.rate)
        usec = static_cast<uint64_t>(std::strtoull(target, nullptr, 10)) / frameBytes * 1000000u /
               info->sample_spec.rate;
    if (!q.found || usec > q.usec)
        q.usec = usec;
    q.found = true;
}

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}
} // namespace

bool serverStreamLatencyUs(uint32_t timeoutMs, uint64_t* usec) {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "zyn latency");
    bool ok = false;
    Query query;
    pa_operation* operation = nullptr;
    const double end = nowMs() + timeoutMs;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        while (nowMs() < end) {
            pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            if (state == PA_CONTEXT_READY && !operation)
                operation = pa_context_get_sink_input_info_list(context, onSinkInput, &query);
            if (query.done) {
                ok = query.found;
                break;
            }
            pa_mainloop_iterate(loop, 0, nullptr);
            usleep(500);
        }
    }
    if (operation) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (ok)
        *usec = query.usec;
    return ok;
}
