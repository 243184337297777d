/*
 * Opens libzip once, on the first call, and binds its functions into one shared table, or yields
 * nullptr.
 */
#include "libzip.h"
#include <dlfcn.h>
#include <mutex>

namespace skin {

namespace {

std::once_flag once;
Libzip functions;
bool loaded = false;

void load() {
    void *lib = dlopen(TOLMEK_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return;
    // One missing symbol withholds the whole table, so callers need no null test for each
    // function.
    bool all = true;
#define TOLMEK_LIBZIP_BIND(name)                                                                      \
    functions.name = reinterpret_cast<decltype(&zip_##name)>(dlsym(lib, "zip_" #name));                \
    all = all && functions.name;
    TOLMEK_LIBZIP_FUNCTIONS(TOLMEK_LIBZIP_BIND)
#undef TOLMEK_LIBZIP_BIND
    loaded = all; // the library stays loaded for the rest of the run
}

} // namespace

const Libzip *libzip() {
    std::call_once(once, load);
    return loaded ? &functions : nullptr;
}

} // namespace skin
