#pragma once
// libzip, opened at run time instead of linked: it brings in libcrypto and
// libbz2, whose loading at start-up would hold up the program's UI thread;
// the first skin read, on a worker thread, loads them instead.
#include <zip.h>

namespace skin {

#define TOLMEK_LIBZIP_FUNCTIONS(X)                                                                      \
    X(discard) X(error_fini) X(error_init) X(error_strerror) X(fclose) X(file_strerror)                  \
    X(fopen_index) X(fread) X(get_num_entries) X(open_from_source) X(source_buffer_create)               \
    X(source_free) X(stat_index) X(stat_init) X(strerror)

struct Libzip {
#define TOLMEK_LIBZIP_MEMBER(name) decltype(&zip_##name) name = nullptr;
    TOLMEK_LIBZIP_FUNCTIONS(TOLMEK_LIBZIP_MEMBER)
#undef TOLMEK_LIBZIP_MEMBER
};

// The library's functions; loads it at the first call (waiting for a load
// under way). nullptr when it cannot be loaded.
const Libzip *libzip();

} // namespace skin
