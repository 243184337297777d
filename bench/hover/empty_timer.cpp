// The yardstick for the idle program: an empty window of the main window's
// size and a 1 ms timer that does nothing. Usage: empty_timer [SETTLE_MS [MEASURE_MS]]
#include "idle_schedule.h"
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    int settle, measure;
    idleTimes(argc, argv, &settle, &measure);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(704, 511);
    window.move(QGuiApplication::primaryScreen()->geometry().center() - window.rect().center());
    window.show();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    timer.start();
    keepIdleSchedule(timer, &window, settle, measure);
    return app.exec();
}
