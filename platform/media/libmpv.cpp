/*
 * Binds libmpv at run time under a once_flag, so concurrent first callers wait for a single
 * attempt, and its outcome, success or failure, holds for the rest of the run.
 */
#include "libmpv.h"
#include <dlfcn.h>
#include <mutex>
#include <thread>

namespace media {

namespace {

std::once_flag once;
Libmpv functions;
bool loaded = false;

void load() {
    void *lib = dlopen(TOLMEK_LIBMPV_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return;
    bool all = true;
#define TOLMEK_LIBMPV_BIND(name)                                                                      \
    functions.name = reinterpret_cast<decltype(&mpv_##name)>(dlsym(lib, "mpv_" #name));                \
    all = all && functions.name;
    // One missing symbol makes libmpv() return nullptr rather than a partly filled table.
    TOLMEK_LIBMPV_FUNCTIONS(TOLMEK_LIBMPV_BIND)
#undef TOLMEK_LIBMPV_BIND
    loaded = all; // the library stays loaded for the rest of the run
}

} // namespace

const Libmpv *libmpv() {
    std::call_once(once, load);
    return loaded ? &functions : nullptr;
}

void preloadLibmpv() {
    std::thread([] { libmpv(); }).detach();
}

} // namespace media
