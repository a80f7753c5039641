// The C allocations of the show's own records (mesh arrays, a texture's
// scratch): one that fails throws std::bad_alloc as every other allocation
// does, so the run ends with its one line (main) instead of writing through a
// null pointer. A count of 0 still gets a block of its own.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>

template <class T>
T* allocateArray(size_t count) {
    void* block = std::malloc((count ? count : 1) * sizeof(T));
    if (!block)
        throw std::bad_alloc();
    return static_cast<T*>(block);
}

// The same, every byte 0.
template <class T>
T* allocateZeroed(size_t count) {
    void* block = std::calloc(count ? count : 1, sizeof(T));
    if (!block)
        throw std::bad_alloc();
    return static_cast<T*>(block);
}
