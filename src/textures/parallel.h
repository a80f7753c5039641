// Row-parallel loops for the image operations. Every texel of an operation
// depends only on its sources, never on another texel written in the same
// pass, so splitting the rows over threads gives the same bytes as one
// thread. Random draws are never made inside these loops.
#pragma once
#include <cstdint>

// How many threads the image operations use: 0 means one per processor the
// process may run on (its affinity mask), 1 runs everything on the calling
// thread.
void setTextureThreads(int32_t count);
int32_t textureThreads();

// Calls body(context, begin, end) over disjoint ranges that cover 0 ... count
// - 1, in parallel, and returns when all have run. Main thread only; a body
// that calls it again runs that inner loop on its own thread.
using RangeBody = void (*)(void* context, int32_t begin, int32_t end);
void parallelRanges(int32_t count, RangeBody body, void* context);

// The same with a lambda or any callable taking (begin, end).
template <typename F>
void parallelRows(int32_t count, F&& f) {
    parallelRanges(
        count, [](void* context, int32_t begin, int32_t end) { (*static_cast<F*>(context))(begin, end); }, &f);
}
