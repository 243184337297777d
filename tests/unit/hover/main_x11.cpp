// Runs the tests against an X server of their own, started here.
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Xvfb on a display number of our choosing: its lock file makes sure that
// of several servers started at once for one number only one lives, and the
// others exit before they say they are ready. -displayfd alone picks numbers
// that servers started together may share.
pid_t startXvfbOn(int display) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string name = ":" + std::to_string(display), fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
               "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char ready[16] = {};
    const ssize_t n = pid > 0 ? read(fds[0], ready, sizeof ready - 1) : -1;
    close(fds[0]);
    if (n > 0)
        return pid;
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return -1;
}

pid_t startXvfb() {
    const int first = 200 + getpid() % 600;
    for (int display = first; display < first + 50; ++display) {
        const pid_t pid = startXvfbOn(display);
        if (pid > 0) {
            setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
            return pid;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    const pid_t xvfb = startXvfb();
    if (xvfb < 0) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // No session bus here: libdbus would fork a launcher from one of Qt's
    // threads, which under the sanitizers' allocator can hang.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    int status;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return status;
}
