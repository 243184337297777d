#pragma once
// The schedule both idle programs keep, which the driver follows on their
// standard output: "ready X Y" once the window is up (X Y: where its client
// area lies on the screen), "start" after the settling time, "end TICKS"
// after the measured time, and then they quit. TICKS counts the timeouts of
// the given timer between start and end.
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

inline void keepIdleSchedule(QTimer &timer, QWidget *client, int settleMs, int measureMs) {
    static long ticks = 0;
    static bool counting = false;
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (counting)
            ++ticks;
    });
    QTimer::singleShot(300, [client] {
        const QPoint at = client->mapToGlobal(QPoint(0, 0));
        std::printf("ready %d %d\n", at.x(), at.y());
        std::fflush(stdout);
    });
    QTimer::singleShot(300 + settleMs, [] {
        counting = true;
        std::printf("start\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(300 + settleMs + measureMs, [] {
        counting = false;
        std::printf("end %ld\n", ticks);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

// SETTLE_MS and MEASURE_MS from the command line, with defaults.
inline void idleTimes(int argc, char **argv, int *settleMs, int *measureMs) {
    *settleMs = argc > 1 ? std::atoi(argv[1]) : 2000;
    *measureMs = argc > 2 ? std::atoi(argv[2]) : 10000;
}
