// One tick of Timer1 on a real window of a real X server (run it with
// DISPLAY set, under Xvfb): 74 cursor tests, 33 or 34 animation starts and
// the connectivity check. For scale, one question asked of the X server the
// way Qt asks it.
#include "forms/application.h"
#include "player/tolmekfrm.h"
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include "loopback_servers.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// One window for all benchmarks; it goes before the application does.
std::unique_ptr<player::TOLMEKfrm> window;

player::TOLMEKfrm &form() {
    static const player::StationTable table(testsupport::loopbackServers());
    if (!window) {
        QDir::setCurrent(QStringLiteral(TOLMEK_DATA_BUILD_DIR));
        window = std::make_unique<player::TOLMEKfrm>(table);
        window->Load();
        window->Timer1.stop(); // the benchmark ticks it
        window->Timer2.stop();
        window->centreOnScreen();
        window->show();
    }
    return *window;
}

// Puts the pointer there and lets every event about it arrive.
void restPointerAt(QPoint global) {
    QCursor::setPos(global);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

void tick(benchmark::State &state, QPoint (*where)(player::TOLMEKfrm &)) {
    player::TOLMEKfrm &f = form();
    restPointerAt(where(f));
    f.Timer1_Timer();
    for (auto _ : state)
        f.Timer1_Timer();
}

QPoint outside(player::TOLMEKfrm &f) { return f.mapToGlobal(QPoint(-20, -20)); }
QPoint radioLabel3(player::TOLMEKfrm &f) {
    QWidget *label = f.group(player::GroupId::Radio).labels(3);
    return label->mapToGlobal(label->rect().center());
}
QPoint televisionFrame(player::TOLMEKfrm &f) { return f.TFrame->mapToGlobal(QPoint(5, 5)); }

void qtRoundTrip(benchmark::State &state) {
    restPointerAt(radioLabel3(form()));
    for (auto _ : state)
        benchmark::DoNotOptimize(QApplication::widgetAt(QCursor::pos()));
}

} // namespace

BENCHMARK_CAPTURE(tick, pointer_outside, outside);
BENCHMARK_CAPTURE(tick, pointer_on_radio_label_3, radioLabel3);
BENCHMARK_CAPTURE(tick, pointer_on_television_frame, televisionFrame);
BENCHMARK(qtRoundTrip)->Name("qt_cursor_pos_and_widget_at")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    forms::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    window.reset();
    return 0;
}
