// Starts a program and reports how long until its first window is mapped,
// as the X server sees it. Usage: map_watch WORKDIR PROGRAM [ARGS...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WORKDIR PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Reports maps of the root's direct children, whichever client owns them, so a window
    // manager's frame counts too.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    // The reply shows that the server has handled the event mask request, so no map after the fork
    // can be missed.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(argv[1]) != 0)
            _exit(127);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    // Stays negative when the connection breaks before any map, which ends in status 1.
    double ms = -1;
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        // The mask drops the top bit, which marks events made with SendEvent.
        const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
        free(e);
        if (mapped) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    // The time is already taken, so shutdown does not count.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(c);
    if (ms < 0)
        return 1;
    std::printf("%.2f\n", ms);
    return 0;
}
