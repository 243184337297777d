// One tick of the title strip with an address that does not change: it runs
// every millisecond, so it must cost next to nothing and repaint nothing.
#include "forms/application.h"
#include "player/tolmekfrm.h"
#include <QDir>
#include "loopback_servers.h"
#include <benchmark/benchmark.h>

namespace {

void tick(benchmark::State &state, player::GroupId g, int k) {
    QDir::setCurrent(QStringLiteral(TOLMEK_DATA_BUILD_DIR));
    const player::StationTable table(testsupport::loopbackServers());
    player::TOLMEKfrm form(table);
    form.InternetGetConnectedState = [](uint32_t *, uint32_t) { return 1; };
    form.Load();
    form.Timer1.stop();
    form.Timer2.stop();
    form.show();
    form.WMP->setURL(k ? table.entry(g, k).address : QString());
    form.Timer2_Timer();
    QCoreApplication::processEvents();
    for (auto _ : state)
        form.Timer2_Timer();
}

} // namespace

// The lookup goes radio, third group, television: the last television entry is the longest way.
BENCHMARK_CAPTURE(tick, empty, player::GroupId::Radio, 0);
BENCHMARK_CAPTURE(tick, radio1, player::GroupId::Radio, 1);
BENCHMARK_CAPTURE(tick, television15, player::GroupId::Television, 15);

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    forms::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
