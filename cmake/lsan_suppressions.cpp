// Linked into every executable of a sanitizer build: leaks LeakSanitizer sees
// at exit inside system libraries, never in our own code.
extern "C" const char *__lsan_default_suppressions();

extern "C" const char *__lsan_default_suppressions() {
    return
        // Qt's X platform plugin talks to the session bus; what libdbus keeps is its own.
        "leak:libdbus-1.so\n"
        "leak:libfontconfig.so\n"
        // glibc's per-thread resolver state (one sockaddr_in6 per name server),
        // seen when a host lookup thread of Qt exits while the check runs.
        "leak:__res_context_send\n";
}
