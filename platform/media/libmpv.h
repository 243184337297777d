#pragma once
// libmpv, loaded when it is first needed instead of at start-up: it brings in
// some two hundred libraries, whose loading would be most of the start-up time.
#include <mpv/client.h>
#include <mpv/render.h>

namespace media {

#define TOLMEK_LIBMPV_FUNCTIONS(X)                                                                      \
    X(create) X(initialize) X(terminate_destroy) X(set_option) X(set_option_string)                      \
    X(set_property_async) X(command_async) X(observe_property) X(request_log_messages)                   \
    X(set_wakeup_callback) X(wait_event) X(error_string) X(render_context_create)                        \
    X(render_context_free) X(render_context_render) X(render_context_set_update_callback)                \
    X(render_context_update)

struct Libmpv {
#define TOLMEK_LIBMPV_MEMBER(name) decltype(&mpv_##name) name = nullptr;
    TOLMEK_LIBMPV_FUNCTIONS(TOLMEK_LIBMPV_MEMBER)
#undef TOLMEK_LIBMPV_MEMBER
};

// The library's functions; loads it at the first call (waiting for a load
// under way). nullptr when it cannot be loaded.
const Libmpv *libmpv();
// Starts loading it on a worker thread, so that the first stream need not wait.
void preloadLibmpv();

} // namespace media
