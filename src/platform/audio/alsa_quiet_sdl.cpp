// ALSA prints its configuration errors to stderr itself (ten lines where no
// sound card is found), ahead of the one line SDL's failure gives. SDL loads
// the library at run time and offers no way to silence it, so the library is
// loaded here first, when present, and given a handler that says nothing;
// SDL's later load gets the same copy, handler and all.
#include <dlfcn.h>

namespace {
void sayNothing(const char*, int, const char*, int, const char*, ...) {}
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
} // namespace

void quietAlsa() {
    static bool done = false;
    if (done)
        return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa)
        return;
    using SetHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(sayNothing);
    // The library stays loaded: SDL uses it next, and its handler with it.
}
