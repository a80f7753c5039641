// Asks the sound server (PulseAudio, or PipeWire's pulse server) how long
// this process's playback stream takes to be heard: the microseconds queued in
// the server plus the sink's latency. False when no server answers within
// timeoutMs or it plays no stream of ours. Only the SDL audio backend uses it.
#pragma once
#include <cstdint>

bool serverStreamLatencyUs(uint32_t timeoutMs, uint64_t* usec);
