// The latency that a PulseAudio-compatible sound server reports for this
// process's playback stream: the sound queued in the server for it plus the
// sink's own latency. SDL's audio API does not report latency, but SDL's
// PulseAudio driver and ALSA's pulse plugin both play through such a stream,
// and the server says how long it is. PulseAudio gives the figure itself;
// PipeWire's pulse server (0.3.65) answers 0, and the figure is its stream's
// target length (a property of the stream) plus the graph's cycle, which the
// shortest latency any stream asks sets. A short-lived client of our own
// asks, once; no server, no answer.
#include "platform/audio/audio_server_latency.h"

#include <pulse/pulseaudio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <unistd.h>

namespace {
struct Query {
    bool done = false;
    bool found = false;
    uint64_t usec = 0;
    // PipeWire's pulse server: our stream's target length, and the shortest
    // latency any stream asks of the graph (in seconds), which sets its cycle.
    uint64_t targetUsec = 0;
    uint32_t rate = 0;
    double shortestAsked = 0;
    bool outputsDone = false;
};

// A stream's "node.latency" ("frames/rate"), in seconds; 0 when it has none.
double askedLatency(const pa_proplist* props) {
    const char* asked = pa_proplist_gets(props, "node.latency");
    unsigned frames = 0, rate = 0;
    if (!asked || std::sscanf(asked, "%u/%u", &frames, &rate) != 2 || frames == 0 || rate == 0)
        return 0;
    return static_cast<double>(frames) / rate;
}

void noteAsked(Query& q, const pa_proplist* props) {
    const double asked = askedLatency(props);
    if (asked > 0 && (q.shortestAsked == 0 || asked < q.shortestAsked))
        q.shortestAsked = asked;
}

// The graph's cycle: the shortest latency asked, down to a power of two
// frames, within the graph's default bounds (32 to 2048 frames).
uint64_t graphCycleUsec(double shortestAsked, uint32_t rate) {
    if (shortestAsked <= 0 || rate == 0)
        return 0;
    const double asked = shortestAsked * rate;
    uint32_t frames = 32;
    while (frames < 2048 && frames * 2.0 <= asked)
        frames *= 2;
    return static_cast<uint64_t>(frames) * 1000000u / rate;
}

void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* user) {
    Query& q = *static_cast<Query*>(user);
    if (eol) {
        q.outputsDone = true;
        return;
    }
    if (!info->corked)
        noteAsked(q, info->proplist);
}

void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* user) {
    Query& q = *static_cast<Query*>(user);
    if (eol) {
        q.done = true;
        return;
    }
    if (!info->corked)
        noteAsked(q, info->proplist);
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (!pid || std::strtol(pid, nullptr, 10) != static_cast<long>(getpid()) || info->corked)
        return;
    // The stream of ours that holds the most: there is one.
    uint64_t usec = info->buffer_usec + info->sink_usec;
    // PipeWire's pulse server (0.3.65) answers 0 for both. It fills the
    // stream's buffer to its target length, which it names among the
    // stream's properties, and the graph takes from it one cycle ahead.
    const char* target = pa_proplist_gets(info->proplist, "pulse.attr.tlength");
    const size_t frameBytes = pa_frame_size(&info->sample_spec);
    if (usec == 0 && target && frameBytes && info->sample_spec.rate) {
        const uint64_t targetUsec = static_cast<uint64_t>(std::strtoull(target, nullptr, 10)) / frameBytes *
                                    1000000u / info->sample_spec.rate;
        if (!q.found || targetUsec > q.targetUsec)
            q.targetUsec = targetUsec;
        q.rate = info->sample_spec.rate;
    }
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
    pa_operation* outputs = nullptr;
    const double end = nowMs() + timeoutMs;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        while (nowMs() < end) {
            pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            if (state == PA_CONTEXT_READY && !operation) {
                operation = pa_context_get_sink_input_info_list(context, onSinkInput, &query);
                outputs = pa_context_get_source_output_info_list(context, onSourceOutput, &query);
            }
            if (query.done && (query.outputsDone || !outputs)) {
                ok = query.found;
                break;
            }
            pa_mainloop_iterate(loop, 0, nullptr);
            usleep(500);
        }
    }
    for (pa_operation* op : {operation, outputs})
        if (op) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
        }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (ok && query.usec == 0 && query.targetUsec)
        query.usec = query.targetUsec + graphCycleUsec(query.shortestAsked, query.rate);
    if (ok)
        *usec = query.usec;
    return ok;
}
